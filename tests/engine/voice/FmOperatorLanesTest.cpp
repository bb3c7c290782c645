// The FM operators across voices give, on every SIMD target, each voice's own operator chain:
// a plain transcription of the voice's renderer is the reference, bit for bit, including voices
// that stop early in the run, empty matrix cells and outputs that are exactly zero.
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
    }
}

std::unique_ptr<FmOperatorLanes> Scene(unsigned seed)
{
    auto g = std::make_unique<FmOperatorLanes>();
    std::memset(g.get(), 0, sizeof(FmOperatorLanes));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int v = 0; v < kVoices; ++v) {
        g->rate[v] = v % 2 == 0 ? 96000.0 : 88200.0;
        g->end[v] = static_cast<std::int32_t>(FmOperatorLanes::kMaxRun) - 17 * v; // voices stop early
        for (int d = 0; d < kOps; ++d) {
            g->feedback[d][v] = unit(random) < 0.5f ? 0.0 : static_cast<double>(unit(random));
            g->level[d][v] = unit(random);
            g->ratio[d][v] = 0.5f + 4.0f * unit(random);
            g->outputOn[d][v] = unit(random) < 0.4f || d == 0 ? -1 : 0;
            g->phase[d][v] = unit(random);
            g->hertz[d][v] = std::numeric_limits<float>::quiet_NaN(); // unknown: the first sample divides
            g->outputs[d][v] = d == 2 ? 0.0f : unit(random) - 0.5f;
            for (int s = 0; s < kOps; ++s)
                g->matrix[d][s][v] = unit(random) < 0.5f ? 0.0 : static_cast<double>(2.0f * unit(random));
        }
        for (std::uint32_t j = 0; j < FmOperatorLanes::kMaxRun; ++j) {
            g->pitch[j][v] = 220.0f * static_cast<float>(v + 1) * (j < 30 ? 1.0f : 1.01f); // vibrato moves it
            for (int d = 0; d < kOps; ++d)
                g->envelope[j][d][v] = d == 3 && v == 1 ? 0.0f : unit(random); // a silent operator
        }
    }
    return g;
}

TEST(FmOperatorLanes, EveryTargetGivesEachVoicesOwnChain)
{
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
        const std::int64_t target = t & -t;
        RestrictSimdTargets(target);
        const FmOperatorLanesFunction run = ChooseFmOperatorLanes();
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(hwy::TargetName(target)) + " seed " + std::to_string(seed));
            auto lanes = Scene(seed);
            auto reference = Scene(seed);
            const std::uint32_t count = FmOperatorLanes::kMaxRun;
            run(*lanes, count);
            for (int v = 0; v < kVoices; ++v)
                Reference(*reference, v, count);
            for (int v = 0; v < kVoices; ++v) {
                for (std::int32_t j = 0; j < reference->end[v]; ++j)
                    ASSERT_EQ(std::memcmp(&lanes->out[j][v], &reference->out[j][v], sizeof(float)), 0)
                        << "voice " << v << " sample " << j << ": " << lanes->out[j][v] << " against "
                        << reference->out[j][v];
                for (int d = 0; d < kOps; ++d) {
                    EXPECT_EQ(lanes->phase[d][v], reference->phase[d][v]) << "voice " << v << " operator " << d;
                    EXPECT_EQ(lanes->increment[d][v], reference->increment[d][v]);
                    EXPECT_EQ(lanes->hertz[d][v], reference->hertz[d][v]);
                    EXPECT_EQ(std::memcmp(&lanes->outputs[d][v], &reference->outputs[d][v], sizeof(float)), 0);
                }
            }
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
