// The FM operators across voices give, on every SIMD target, each voice's own operator chain:
// a plain transcription of the voice's renderer is the reference, bit for bit, including voices
// that stop early in the run, empty matrix cells and outputs that are exactly zero, and the
// shortcuts the lanes take: operators silent in every voice (the sine's sign still reaches the
// zero), cells used by every voice, a pitch that holds over the run, voices that render nothing,
// lanes that no voice reads, runs where only operator 1 takes cells, and runs that go operator by
// operator (only cells from above, no feedback), falling back to the chain where feedback, a phase
// of -0 or a NaN output needs it.
#include "engine/dsp/DspMath.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/voice/CycleSine.h"
#include "engine/voice/FmOperatorLanes.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace kestrune::dsp {
namespace {

constexpr int kOps = kFmLaneOperators;
constexpr int kVoices = FmOperatorLanes::kVoices;

// One voice's lane as Voice::RenderFmOperators computes it, sample by sample.
void Reference(FmOperatorLanes& g, int v, std::uint32_t count)
{
    for (std::uint32_t j = 0; j < count && static_cast<std::int32_t>(j) < g.end[v]; ++j) {
        float current[kOps] = {};
        for (int d = kOps - 1; d >= 0; --d) {
            double m = static_cast<double>(g.outputs[d][v]) * g.feedback[d][v];
            for (int s = 0; s < kOps; ++s) {
                const double amount = g.matrix[d][s][v];
                if (s == d || amount == 0.0)
                    continue;
                const float source = current[s] != 0.0f ? current[s] : g.outputs[s][v];
                m += amount * static_cast<double>(source);
            }
            const double radians = kTwoPi * g.phase[d][v] + m;
            current[d] = static_cast<float>(SineOfCycles(radians * (1.0 / kTwoPi))) * g.level[d][v] * g.envelope[j][d][v];
            const float hertz = g.pitch[j][v] * g.ratio[d][v];
            if (hertz != g.hertz[d][v]) {
                g.hertz[d][v] = hertz;
                g.increment[d][v] = static_cast<double>(hertz) / g.rate[v];
            }
            const double p = g.phase[d][v] + g.increment[d][v];
            g.phase[d][v] = p - std::floor(p);
        }
        float out = 0.0f;
        for (int n = 0; n < kOps; ++n) {
            g.outputs[n][v] = current[n];
            if (g.outputOn[n][v] != 0)
                out += current[n];
        }
        g.out[j][v] = out;
        g.pan[j][2 * v] = out * g.pan[j][2 * v];
        g.pan[j][2 * v + 1] = out * g.pan[j][2 * v + 1];
    }
}

// How a scene differs from the random one.
struct Case {
    const char* name;
    bool sameForEveryVoice; // the voices' constants of one patch (every used cell used by all)
    int silentOperator;     // an operator of level zero in every voice, or -1
    bool steadyPitch;       // no vibrato: the pitch holds over the run
    std::int32_t ends[kVoices];
    // Only cells that take an operator above the one modulated (the run can go operator by
    // operator), with feedback on these operators alone (a bit each).
    bool fromAbove = false;
    unsigned feedbackOn = 0;
    // A voice whose operator 4 starts at phase -0, or whose operator 3 last gave a NaN.
    bool negativeZeroPhase = false;
    bool nanOutput = false;
    std::uint32_t run = FmOperatorLanes::kMaxRun; // samples in the run
    bool firstOnly = false; // only operator 1 takes cells (the upper ones' cells are empty)
};

constexpr std::int32_t kFull = static_cast<std::int32_t>(FmOperatorLanes::kMaxRun);

const Case kCases[] = {
    {"random voices stopping early", false, -1, false, {kFull, kFull - 17, kFull - 34, kFull - 51}},
    {"one patch, all voices to the end", true, -1, false, {kFull, kFull, kFull, kFull}},
    {"one patch, steady pitch, a silent operator", true, 3, true, {kFull, kFull, kFull, kFull}},
    {"a silent modulator with feedback", true, 1, false, {kFull, kFull - 5, kFull, kFull}},
    {"a voice that renders nothing and lanes no voice reads", true, 2, true, {kFull, 0, -1, -1}},
    {"random voices, steady pitch, one rendering nothing", false, 0, true, {kFull - 9, -1, 0, kFull}},
    {"from above, no feedback", true, -1, false, {kFull, kFull, kFull, kFull}, true, 0},
    {"from above, feedback on operator 2", true, 3, false, {kFull, kFull - 3, kFull, kFull}, true, 0b0010},
    {"random from above, an odd run, feedback on 1 and 4", false, -1, true, {kFull - 1, kFull - 6, 0, -1}, true,
     0b1001, false, false, kFull - 1},
    {"from above, a phase of -0 in a voice of one sample", true, -1, false, {kFull, 1, kFull, kFull}, true, 0, true},
    {"from above, a NaN output", true, -1, true, {kFull, kFull - 2, kFull, kFull}, true, 0, false, true},
    {"random cells into operator 1 alone, voices stopping early", false, -1, false, {kFull, kFull - 7, kFull - 30, kFull},
     false, 0, false, false, kFull, true},
    {"cells into operator 1 alone, steady pitch, an odd run, lanes no voice reads", true, 2, true,
     {kFull - 3, kFull - 4, -1, 0}, false, 0, false, false, kFull - 3, true},
};

// The lanes and the pan gains their outputs multiply.
struct Scene {
    FmOperatorLanes lanes;
    float pan[FmOperatorLanes::kMaxRun][2 * kVoices];
};

std::unique_ptr<Scene> MakeScene(unsigned seed, const Case& c)
{
    auto scene = std::make_unique<Scene>();
    std::memset(scene.get(), 0, sizeof(Scene));
    FmOperatorLanes* g = &scene->lanes;
    g->pan = scene->pan;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int v = 0; v < kVoices; ++v) {
        // With one patch, every voice draws the same constants.
        if (c.sameForEveryVoice)
            random.seed(seed);
        g->rate[v] = v % 2 == 0 ? 96000.0 : 88200.0;
        g->end[v] = c.ends[v];
        for (int d = 0; d < kOps; ++d) {
            g->feedback[d][v] = unit(random) < 0.5f ? 0.0 : static_cast<double>(unit(random));
            if (c.fromAbove)
                g->feedback[d][v] = (c.feedbackOn >> d & 1u) != 0 ? 0.25 + static_cast<double>(unit(random)) : 0.0;
            g->level[d][v] = d == c.silentOperator ? (v % 2 == 0 ? 0.0f : -0.0f) : unit(random);
            g->ratio[d][v] = 0.5f + 4.0f * unit(random);
            g->outputOn[d][v] = unit(random) < 0.4f || d == 0 ? -1 : 0;
            g->phase[d][v] = unit(random);
            g->hertz[d][v] = std::numeric_limits<float>::quiet_NaN(); // unknown: the first sample divides
            g->outputs[d][v] = d == 2 ? 0.0f : unit(random) - 0.5f;
            for (int s = 0; s < kOps; ++s) {
                g->matrix[d][s][v] = unit(random) < 0.5f ? 0.0 : static_cast<double>(2.0f * unit(random));
                if ((c.fromAbove && s < d) || (c.firstOnly && d > 0))
                    g->matrix[d][s][v] = 0.0;
            }
        }
        if (c.negativeZeroPhase && v == 1) {
            // Operator 4 takes no cell: with a zero feedback its phase sum is the sine's angle.
            g->phase[3][v] = -0.0;
            g->outputs[3][v] = -0.25f;
        }
        if (c.nanOutput && v == 2)
            g->outputs[2][v] = std::numeric_limits<float>::quiet_NaN();
        if (c.silentOperator >= 0)
            g->feedback[c.silentOperator][v] = 0.7; // its own (zero) output feeds it back
        for (std::uint32_t j = 0; j < FmOperatorLanes::kMaxRun; ++j) {
            // Vibrato moves the pitch every 16 samples, as the voice's vibrato updates it.
            const float vibrato = c.steadyPitch ? 1.0f : 1.0f + 0.01f * static_cast<float>(j / 16);
            g->pitch[j][v] = 220.0f * static_cast<float>(v + 1) * vibrato;
            for (int d = 0; d < kOps; ++d)
                g->envelope[j][d][v] = d == 3 && v == 1 ? 0.0f : unit(random); // a silent operator
            g->pan[j][2 * v] = unit(random);
            g->pan[j][2 * v + 1] = -unit(random);
        }
    }
    return scene;
}

TEST(FmOperatorLanes, EveryTargetGivesEachVoicesOwnChain)
{
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
        const std::int64_t target = t & -t;
        RestrictSimdTargets(target);
        const FmOperatorLanesFunction run = ChooseFmOperatorLanes();
        for (const Case& c : kCases) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(std::string(hwy::TargetName(target)) + ", " + c.name + ", seed " + std::to_string(seed));
                auto lanesScene = MakeScene(seed, c);
                auto referenceScene = MakeScene(seed, c);
                FmOperatorLanes* lanes = &lanesScene->lanes;
                FmOperatorLanes* reference = &referenceScene->lanes;
                const std::uint32_t count = c.run;
                run(*lanes, count);
                for (int v = 0; v < kVoices; ++v)
                    Reference(*reference, v, count);
                // Every lane's pan gains: multiplied where the voice renders, untouched elsewhere.
                EXPECT_EQ(std::memcmp(lanesScene->pan, referenceScene->pan, sizeof(Scene::pan)), 0);
                for (int v = 0; v < kVoices; ++v) {
                    if (reference->end[v] < 0)
                        continue; // a lane no voice reads
                    for (std::int32_t j = 0; j < reference->end[v]; ++j)
                        ASSERT_EQ(std::memcmp(&lanes->out[j][v], &reference->out[j][v], sizeof(float)), 0)
                            << "voice " << v << " sample " << j << ": " << lanes->out[j][v] << " against "
                            << reference->out[j][v];
                    for (int d = 0; d < kOps; ++d) {
                        EXPECT_EQ(std::memcmp(&lanes->phase[d][v], &reference->phase[d][v], sizeof(double)), 0)
                            << "voice " << v << " operator " << d;
                        EXPECT_EQ(std::memcmp(&lanes->increment[d][v], &reference->increment[d][v], sizeof(double)), 0);
                        EXPECT_EQ(std::memcmp(&lanes->hertz[d][v], &reference->hertz[d][v], sizeof(float)), 0);
                        EXPECT_EQ(std::memcmp(&lanes->outputs[d][v], &reference->outputs[d][v], sizeof(float)), 0)
                            << "voice " << v << " operator " << d;
                    }
                }
            }
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
