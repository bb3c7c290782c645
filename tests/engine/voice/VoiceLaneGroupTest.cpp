#include "engine/dsp/FastTanh.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/voice/VoiceLaneGroup.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace kestrune::dsp {
namespace {

std::uint32_t Bits(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// A deterministic source of values for filling a group.
class Values {
public:
    explicit Values(std::uint32_t seed) : state_(seed) {}
    float Between(float lo, float hi)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    int Below(int n) { return static_cast<int>(Between(0.0f, static_cast<float>(n))) % n; }

private:
    std::uint32_t state_;
};

// How the group's voices differ. Mixed: every lane choice mixed (state-variable and ladder lanes
// of each response, drives and tone tilts on some, held levels, voices ending early, coefficient
// rows that change for some voices only, the classic oscillators of every waveform on some
// voices). Plain: the common group, every voice playing its oscillators to the end of the run
// through low-pass filters, without square or triangle in the mix. Silent: the plain group with
// two voices that render nothing, one of them playing no oscillators here. FiltersOff: the mixed
// group with the layer filters of lanes 1, 2 and 5 switched off, beside state-variable and
// ladder lanes; AllFiltersOff: every lane's.
enum class Shape { kMixed, kPlain, kSilent, kFiltersOff, kAllFiltersOff };

constexpr int kOffLanes[] = {1, 2, 5};

std::unique_ptr<VoiceLaneGroup> MixedGroup(std::uint32_t seed, bool ladders, std::uint32_t count,
                                           Shape shape = Shape::kMixed)
{
    auto g = std::make_unique<VoiceLaneGroup>();
    std::memset(static_cast<void*>(g.get()), 0, sizeof(VoiceLaneGroup));
    Values v(seed);
    const auto rows = [&](float (*c)[VoiceLaneGroup::kCoefficients][VoiceLaneGroup::kLanes], const std::int32_t* output,
                          std::uint8_t* set) {
        for (std::uint32_t j = 0; j < count; ++j) {
            set[j] = j == 0 ? 0xf : static_cast<std::uint8_t>(v.Below(16));
            for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
                if (output[lane] == VoiceLaneGroup::kLadderOutput) {
                    const float bias = v.Between(0.0f, 0.3f);
                    const float g1 = v.Between(0.01f, 2.0f);
                    const float values[6] = {v.Between(1.0f, 4.0f), bias, FastTanh(bias), g1 / (1.0f + g1),
                                             v.Between(0.0f, 4.0f), v.Between(1.0f, 2.0f)};
                    for (int k = 0; k < 6; ++k)
                        c[j][k][lane] = values[k];
                } else {
                    StateVariableFilter svf;
                    svf.Prepare(96000.0);
                    svf.SetCoefficients(v.Between(20.0f, 20000.0f), v.Between(0.0f, 1.0f));
                    const StateVariableFilter::Coefficients& k = svf.GetCoefficients();
                    const float values[4] = {k.a1, k.a2, k.a3, k.k};
                    for (int r = 0; r < 4; ++r)
                        c[j][r][lane] = values[r];
                }
            }
        }
    };
    for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
        g->mainOutput[lane] = v.Below(ladders ? 5 : 4);
        g->layerOutput[lane] = v.Below(ladders ? 5 : 4);
        g->classicDriveOn[lane] = v.Below(2) != 0 ? -1 : 0;
        g->classicDriveGain[lane] = v.Between(1.0f, 11.0f);
        g->classicDriveTanh[lane] = FastTanh(g->classicDriveGain[lane]);
        g->layerDriveOn[lane] = v.Below(2) != 0 ? -1 : 0;
        g->layerDriveGain[lane] = v.Between(1.0f, 11.0f);
        g->layerDriveTanh[lane] = FastTanh(g->layerDriveGain[lane]);
        g->toneOn[lane] = ladders && v.Below(2) != 0 ? -1 : 0;
        g->toneCoefficient[lane] = v.Between(0.0f, 1.0f);
        g->toneGain[lane] = v.Between(0.0f, 2.0f);
        g->toneLow[lane] = v.Between(-0.1f, 0.1f);
        g->level[lane] = v.Between(0.0f, 1.0f);
        g->hold[lane] = v.Between(0.0f, 1.0f);
        g->holdOn[lane] = v.Below(4) == 0 ? -1 : 0;
        for (int k = 0; k < 4; ++k)
            g->mainState[k][lane] = v.Between(-0.5f, 0.5f), g->layerState[k][lane] = v.Between(-0.5f, 0.5f);
    }
    for (int voice = 0; voice < 4; ++voice) {
        const std::int32_t end = voice == 3 ? static_cast<std::int32_t>(count) : v.Below(static_cast<int>(count) + 1);
        g->end[2 * voice] = g->end[2 * voice + 1] = end;
        g->voiceEnd[voice] = end;
        g->oscillatorsHere[2 * voice] = g->oscillatorsHere[2 * voice + 1] = voice != 1 ? -1 : 0;
        g->pulseWidth1[voice] = v.Between(0.03f, 0.97f);
        g->pulseWidth2[voice] = v.Between(0.03f, 0.97f);
        g->phase1[voice] = v.Between(0.0f, 1.0f);
        g->phase2[voice] = v.Between(0.0f, 1.0f);
        g->triangle1[voice] = v.Between(-1.0f, 1.0f);
        g->triangle2[voice] = v.Between(-1.0f, 1.0f);
        g->sawWeight[voice] = v.Between(0.0f, 1.0f), g->sineWeight[voice] = v.Between(0.0f, 1.0f);
        g->squareWeight[voice] = v.Between(0.0f, 1.0f), g->triangleWeight[voice] = v.Between(0.0f, 1.0f);
        g->sawOn[voice] = v.Below(2) != 0 ? -1 : 0, g->sineOn[voice] = v.Below(2) != 0 ? -1 : 0;
        g->sawWeight[voice] = g->sawOn[voice] != 0 ? g->sawWeight[voice] : 0.0f;
        g->sineWeight[voice] = g->sineOn[voice] != 0 ? g->sineWeight[voice] : 0.0f;
        g->normaliser[voice] = v.Between(0.5f, 1.0f), g->osc1Level[voice] = v.Between(0.0f, 1.0f);
        g->level2[voice] = v.Between(0.0f, 1.0f), g->centreGain[voice] = v.Between(0.0f, 1.5f);
        g->unisonLevel[voice] = v.Between(0.5f, 1.0f);
        const int wave2 = (voice + static_cast<int>(seed)) % 4;
        g->osc2Saw[voice] = wave2 == 0 ? -1 : 0, g->osc2Pulse[voice] = wave2 == 1 ? -1 : 0;
        g->osc2Triangle[voice] = wave2 == 2 ? -1 : 0, g->osc2Sine[voice] = wave2 == 3 ? -1 : 0;
    }
    g->classicStage = true;
    for (std::uint32_t j = 0; j < count; ++j) {
        for (int voice = 0; voice < 4; ++voice) {
            g->increment1[j][voice] = v.Between(0.0f, 0.3f);
            g->increment2[j][voice] = v.Between(0.0f, 0.49f);
        }
        for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
            g->signal[j][lane] = v.Between(-1.0f, 1.0f);
            g->layerEnvelope[j][lane] = v.Between(0.0f, 1.0f);
            g->panGain[j][lane] = v.Between(0.0f, 1.0f);
            g->noise[j][lane] = v.Between(-0.01f, 0.01f);
        }
    }
    if (shape == Shape::kFiltersOff)
        for (const int lane : kOffLanes)
            g->layerOutput[lane] = VoiceLaneGroup::kNoFilterOutput;
    if (shape == Shape::kAllFiltersOff)
        for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane)
            g->layerOutput[lane] = VoiceLaneGroup::kNoFilterOutput;
    if (shape == Shape::kPlain || shape == Shape::kSilent) {
        for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane)
            g->mainOutput[lane] = g->layerOutput[lane] = 0;
        for (int voice = 0; voice < 4; ++voice) {
            const std::int32_t end = shape == Shape::kSilent && voice % 2 == 1 ? 0 : static_cast<std::int32_t>(count);
            g->end[2 * voice] = g->end[2 * voice + 1] = end;
            g->voiceEnd[voice] = end;
            // A silent voice may be a cleared one, which plays no oscillators here.
            const bool here = !(shape == Shape::kSilent && voice == 1);
            g->oscillatorsHere[2 * voice] = g->oscillatorsHere[2 * voice + 1] = here ? -1 : 0;
            g->squareWeight[voice] = g->triangleWeight[voice] = 0.0f;
        }
    }
    rows(g->mainCoefficients, g->mainOutput, g->mainSet);
    rows(g->layerCoefficients, g->layerOutput, g->layerSet);
    return g;
}

// The kernel runs the group's lanes in slices of the target's width: every target must give the
// lowest build's bits (the gate ties the AVX2 lanes to the plain voice renderer).
TEST(VoiceLaneGroup, EveryTargetGivesTheLowestBuildsBitsForEveryLaneChoice)
{
    const std::int64_t allowed = AllowedSimdTargets();
    struct Case {
        std::uint32_t seed;
        bool ladders;
        std::uint32_t count;
        Shape shape;
    };
    const Case cases[] = {{1, false, 64, Shape::kMixed}, {2, true, 64, Shape::kMixed},  {3, true, 17, Shape::kMixed},
                          {4, false, 1, Shape::kMixed},  {5, true, 64, Shape::kMixed},  {6, false, 64, Shape::kPlain},
                          {7, false, 23, Shape::kPlain}, {8, false, 64, Shape::kSilent},
                          {9, true, 64, Shape::kFiltersOff}, {10, false, 29, Shape::kFiltersOff},
                          {11, true, 64, Shape::kAllFiltersOff}};
    for (const Case& c : cases) {
        RestrictSimdTargets(LowestSimdTarget());
        auto reference = MixedGroup(c.seed, c.ladders, c.count, c.shape);
        RunVoiceLaneGroup(*reference, c.count);
        for (std::int64_t t = SupportedSimdTargets(); t != 0; t &= t - 1) {
            RestrictSimdTargets(t & -t);
            auto g = MixedGroup(c.seed, c.ladders, c.count, c.shape);
            RunVoiceLaneGroup(*g, c.count);
            EXPECT_EQ(std::memcmp(g.get(), reference.get(), sizeof(VoiceLaneGroup)), 0)
                << "seed " << c.seed << " on " << hwy::TargetName(t & -t);
        }
        // The classic stage off: other sources go straight to the layer filter.
        RestrictSimdTargets(LowestSimdTarget());
        auto layerOnly = MixedGroup(c.seed, c.ladders, c.count, c.shape);
        layerOnly->classicStage = false;
        RunVoiceLaneGroup(*layerOnly, c.count);
        RestrictSimdTargets(allowed);
        auto best = MixedGroup(c.seed, c.ladders, c.count, c.shape);
        best->classicStage = false;
        RunVoiceLaneGroup(*best, c.count);
        EXPECT_EQ(std::memcmp(best.get(), layerOnly.get(), sizeof(VoiceLaneGroup)), 0) << "seed " << c.seed;
    }
    RestrictSimdTargets(allowed);
}

// A group whose voices all render the whole run takes a shorter road than one where a voice stops
// early or renders nothing: voices 0 to 2 must come out the same bit for bit either way, and a
// voice that renders nothing keeps its states.
TEST(VoiceLaneGroup, VoicesRenderTheSameWhicheverRoadTheirGroupTakes)
{
    constexpr std::uint32_t kCount = VoiceLaneGroup::kMaxRun;
    constexpr int kKept = 6; // lanes of voices 0 to 2
    for (const std::uint32_t seed : {6u, 7u}) {
        auto whole = MixedGroup(seed, false, kCount, Shape::kPlain);
        RunVoiceLaneGroup(*whole, kCount);
        struct Last {
            std::int32_t end;
            bool here;
        };
        for (const Last last : {Last{40, true}, Last{0, true}, Last{0, false}}) {
            const std::int32_t lastEnd = last.end;
            auto other = MixedGroup(seed, false, kCount, Shape::kPlain);
            const auto before = MixedGroup(seed, false, kCount, Shape::kPlain);
            other->end[6] = other->end[7] = lastEnd;
            other->voiceEnd[3] = lastEnd;
            other->oscillatorsHere[6] = other->oscillatorsHere[7] = last.here ? -1 : 0;
            RunVoiceLaneGroup(*other, kCount);
            const std::string where = "seed " + std::to_string(seed) + ", last voice ending at " +
                                      std::to_string(lastEnd) + (last.here ? "" : ", its oscillators elsewhere");
            for (std::uint32_t j = 0; j < kCount; ++j) {
                EXPECT_EQ(std::memcmp(whole->signal[j], other->signal[j], kKept * sizeof(float)), 0) << where;
                EXPECT_EQ(std::memcmp(whole->wet[j], other->wet[j], kKept * sizeof(float)), 0) << where;
            }
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(std::memcmp(whole->mainState[k], other->mainState[k], kKept * sizeof(float)), 0) << where;
                EXPECT_EQ(std::memcmp(whole->layerState[k], other->layerState[k], kKept * sizeof(float)), 0) << where;
            }
            EXPECT_EQ(std::memcmp(whole->phase1, other->phase1, 3 * sizeof(double)), 0) << where;
            EXPECT_EQ(std::memcmp(whole->phase2, other->phase2, 3 * sizeof(double)), 0) << where;
            EXPECT_EQ(std::memcmp(whole->triangle1, other->triangle1, 3 * sizeof(float)), 0) << where;
            if (lastEnd == 0) {
                EXPECT_EQ(other->phase1[3], before->phase1[3]) << where;
                EXPECT_EQ(other->phase2[3], before->phase2[3]) << where;
                EXPECT_EQ(other->triangle1[3], before->triangle1[3]) << where;
                for (int k = 0; k < 2; ++k)
                    for (int lane = 6; lane < 8; ++lane) {
                        EXPECT_EQ(other->mainState[k][lane], before->mainState[k][lane]) << where;
                        EXPECT_EQ(other->layerState[k][lane], before->layerState[k][lane]) << where;
                    }
            }
        }
    }
}

// A lane whose layer filter is off passes its signal through the rest of the strip and keeps the
// filter's state, while its state-variable and ladder neighbours run as they would beside a
// filtered lane. Without the classic stage, tone, drive or hold, its output is its input scaled
// by the level and then by the envelope.
TEST(VoiceLaneGroup, ALaneWithItsLayerFilterOffPassesItsSignal)
{
    for (const bool ladders : {false, true}) {
        for (const std::uint32_t count : {64u, 13u}) {
            const std::string where = std::string(ladders ? "with ladders" : "state-variable") + ", " +
                                      std::to_string(count) + " samples";
            const auto make = [&](bool off) {
                auto g = MixedGroup(21 + count, ladders, count);
                g->classicStage = false;
                for (const int lane : kOffLanes) {
                    if (off)
                        g->layerOutput[lane] = VoiceLaneGroup::kNoFilterOutput;
                    g->toneOn[lane] = g->layerDriveOn[lane] = g->holdOn[lane] = 0;
                }
                return g;
            };
            auto filtered = make(false);
            auto unfiltered = make(true);
            const auto before = make(true);
            RunVoiceLaneGroup(*filtered, count);
            RunVoiceLaneGroup(*unfiltered, count);
            for (int lane = 0; lane < VoiceLaneGroup::kLanes; ++lane) {
                SCOPED_TRACE(where + ", lane " + std::to_string(lane));
                const bool off = std::find(std::begin(kOffLanes), std::end(kOffLanes), lane) != std::end(kOffLanes);
                const VoiceLaneGroup& expected = off ? *before : *filtered;
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(Bits(unfiltered->layerState[k][lane]), Bits(expected.layerState[k][lane]));
                for (std::uint32_t j = 0; j < count; ++j) {
                    if (static_cast<std::int32_t>(j) >= unfiltered->end[lane])
                        break;
                    const float wet = off ? before->signal[j][lane] * before->level[lane] * before->layerEnvelope[j][lane]
                                          : filtered->wet[j][lane];
                    ASSERT_EQ(Bits(unfiltered->wet[j][lane]), Bits(wet)) << "sample " << j;
                    if (off)
                        ASSERT_EQ(Bits(unfiltered->signal[j][lane]), Bits(wet)) << "sample " << j;
                    else
                        ASSERT_EQ(Bits(unfiltered->signal[j][lane]), Bits(filtered->signal[j][lane])) << "sample " << j;
                }
            }
        }
    }
}

// Two groups run as a pair share one sample loop, widened to a kind that covers both (ladders,
// tone tilts, liveness) or run one after the other where one slice is plain and the other not:
// on every target each group must come out bit for bit as it does run alone.
TEST(VoiceLaneGroup, APairGivesEachGroupItsOwnRunsBits)
{
    const std::int64_t allowed = AllowedSimdTargets();
    struct Member {
        std::uint32_t seed;
        bool ladders;
        Shape shape;
        std::int32_t lastEnd; // the last voice's end, where it differs from the shape's (-1 not)
        bool classicStage;
    };
    struct Case {
        const char* what;
        Member a, b;
        std::uint32_t count;
    };
    constexpr std::int32_t kOwn = -1;
    const Case cases[] = {
        {"two ladder groups", {2, true, Shape::kMixed, kOwn, true}, {5, true, Shape::kMixed, kOwn, true}, 64},
        {"a ladder group beside a state-variable one", {1, false, Shape::kMixed, kOwn, true},
         {2, true, Shape::kMixed, kOwn, true}, 64},
        {"two plain groups", {6, false, Shape::kPlain, kOwn, true}, {7, false, Shape::kPlain, kOwn, true}, 64},
        {"a plain group whose last voice ends mid-run", {6, false, Shape::kPlain, kOwn, true},
         {7, false, Shape::kPlain, 40, true}, 64},
        {"a plain group beside a silent one", {8, false, Shape::kSilent, kOwn, true},
         {6, false, Shape::kPlain, kOwn, true}, 64},
        {"a plain group beside a mixed one", {6, false, Shape::kPlain, kOwn, true},
         {4, false, Shape::kMixed, kOwn, true}, 64},
        {"a plain group beside a ladder one", {3, true, Shape::kMixed, kOwn, true},
         {7, false, Shape::kPlain, 9, true}, 23},
        {"a group without the classic stage", {2, true, Shape::kMixed, kOwn, false},
         {6, false, Shape::kPlain, kOwn, true}, 64},
        {"a short run", {5, true, Shape::kMixed, kOwn, true}, {1, false, Shape::kMixed, kOwn, false}, 17},
        {"one sample", {4, false, Shape::kMixed, kOwn, true}, {7, false, Shape::kPlain, 0, true}, 1},
        {"a group with layer filters off beside a ladder one", {3, false, Shape::kFiltersOff, kOwn, true},
         {2, true, Shape::kMixed, kOwn, true}, 64},
        {"two groups with layer filters off", {5, true, Shape::kFiltersOff, kOwn, false},
         {9, false, Shape::kAllFiltersOff, 30, true}, 41},
    };
    const auto make = [](const Member& m, std::uint32_t count) {
        auto g = MixedGroup(m.seed, m.ladders, count, m.shape);
        if (m.lastEnd != kOwn) {
            g->end[6] = g->end[7] = m.lastEnd;
            g->voiceEnd[3] = m.lastEnd;
        }
        g->classicStage = m.classicStage;
        return g;
    };
    for (const Case& c : cases) {
        for (std::int64_t t = SupportedSimdTargets(); t != 0; t &= t - 1) {
            RestrictSimdTargets(t & -t);
            auto aloneA = make(c.a, c.count), aloneB = make(c.b, c.count);
            RunVoiceLaneGroup(*aloneA, c.count);
            RunVoiceLaneGroup(*aloneB, c.count);
            auto pairA = make(c.a, c.count), pairB = make(c.b, c.count);
            RunVoiceLaneGroupPair(*pairA, *pairB, c.count);
            EXPECT_EQ(std::memcmp(pairA.get(), aloneA.get(), sizeof(VoiceLaneGroup)), 0)
                << c.what << ", first group on " << hwy::TargetName(t & -t);
            EXPECT_EQ(std::memcmp(pairB.get(), aloneB.get(), sizeof(VoiceLaneGroup)), 0)
                << c.what << ", second group on " << hwy::TargetName(t & -t);
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
