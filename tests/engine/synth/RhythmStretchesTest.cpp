// Rhythm-routed sounds render in stretches of many samples once the lanes' gains have settled:
// the result must be the one of rendering every sample on its own (blocks of one sample are
// stretches of one sample), with the same voice decisions, while lane values change, glide and
// settle, and while routes of the patch move the same controls.
#include "tests/engine/synth/VectorGateSupport.h"

#include "engine/synth/RhythmRoutePlan.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;
using vector_gate::kLimitDb;
using vector_gate::Take;
using vector_gate::WorstDifferenceDb;

constexpr std::size_t kSpan = 960; // the host sets new lane values at each span

RhythmLaneValues LaneValues(std::size_t span)
{
    RhythmLaneValues values;
    for (int lane = 0; lane < 3; ++lane) {
        values.active[lane] = (span + static_cast<std::size_t>(lane)) % 4 != 0;
        // Every third span repeats the previous values: settled gains stay settled.
        const std::size_t step = span - span / 3;
        values.value[lane] = static_cast<float>((step * 7 + static_cast<std::size_t>(lane) * 3) % 10) / 9.0f;
    }
    return values;
}

Patch WithRhythmRoutes(Patch p, float smoothSeconds)
{
    p.performance.voice_limit = 8;
    const ControlId voiceControls[] = {9, 10, 16};
    for (int lane = 0; lane < 3; ++lane) {
        p.rhythm[lane].present = true;
        p.rhythm[lane].enabled = true;
        p.rhythm[lane].smooth = smoothSeconds * static_cast<float>(lane + 1);
    }
    p.rhythm[0].route[0] = {true, voiceControls[0], RhythmRouteMode::Add, 0.3f};
    p.rhythm[0].route[1] = {true, 0, RhythmRouteMode::Multiply, 0.5f}; // the master gain
    p.rhythm[1].route[0] = {true, voiceControls[1], RhythmRouteMode::Add, 0.2f};
    p.rhythm[1].route[1] = {true, voiceControls[0], RhythmRouteMode::Multiply, 0.4f};
    p.rhythm[2].route[0] = {true, voiceControls[2], RhythmRouteMode::Multiply, 0.6f};
    return p;
}

Take Play(const Patch& patch, std::size_t block)
{
    auto engine = MakeEngine(patch, kRate, 512, Quality::Factor2);
    const std::size_t samples = 9 * kSpan;
    Take take{{std::vector<float>(samples, 0.0f), std::vector<float>(samples, 0.0f)}, {}};
    std::vector<std::uint32_t> ids;
    for (std::size_t span = 0; span * kSpan < samples; ++span) {
        engine->SetRhythmValues(LaneValues(span));
        if (span == 0) {
            for (int n = 0; n < 10; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(43 + 5 * n), 0.3f + 0.07f * n));
        } else if (span == 5) {
            engine->NoteOff(ids[9]);
            engine->KillNote(ids[8]);
        }
        for (std::size_t start = span * kSpan; start < (span + 1) * kSpan; start += block) {
            const std::size_t n = std::min(block, (span + 1) * kSpan - start);
            engine->Render({take.audio.left.data() + start, n, take.audio.right.data() + start, n});
        }
        vector_gate::RecordVoiceStates(*engine, take);
    }
    return take;
}

TEST(RhythmStretches, LongStretchesRenderWhatOneSampleStretchesRender)
{
    struct Row {
        std::string name;
        Patch patch;
    };
    std::vector<Row> rows;
    rows.push_back({"default", WithRhythmRoutes(Patch{}, 0.003f)});
    rows.push_back({"default, slow glide", WithRhythmRoutes(Patch{}, 0.02f)});
    const Architecture architectures[] = {Architecture::Subtractive, Architecture::Fm, Architecture::Additive,
                                          Architecture::Hybrid};
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const Architecture a = architectures[seed % 4];
        rows.push_back({"random " + std::to_string(seed), WithRhythmRoutes(RandomizePatch(seed * 6133, a), 0.001f)});
    }
    for (const Row& row : rows) {
        const Take reference = Play(row.patch, 1);
        ASSERT_GT(std::max(Peak(reference.audio.left), Peak(reference.audio.right)), 1e-4f) << row.name;
        for (std::size_t block : {std::size_t{256}, std::size_t{61}}) {
            const Take take = Play(row.patch, block);
            const std::string where = row.name + ", blocks of " + std::to_string(block);
            EXPECT_LT(WorstDifferenceDb(reference.audio, take.audio), kLimitDb) << where;
            EXPECT_TRUE(take.states == reference.states) << where;
        }
    }
}

// A rhythm route onto a control behind a derived value (the velocity sensitivity behind the
// velocity gain) is heard: the voices refresh what it moves, as they do for modulation routes.
TEST(RhythmStretches, ARhythmRouteRefreshesTheDerivedValuesOfItsDestination)
{
    const auto play = [](bool routed) {
        Patch p;
        if (routed) {
            p.rhythm[0].present = true;
            p.rhythm[0].smooth = 0.001f;
            p.rhythm[0].route[0] = {true, 1, RhythmRouteMode::Add, 1.0f}; // sensitivity to full
        }
        auto engine = MakeEngine(p);
        RhythmLaneValues values;
        values.active[0] = true;
        values.value[0] = 1.0f;
        engine->SetRhythmValues(values);
        engine->NoteOn(57, 0.2f);
        Render(*engine, 4800);
        return Peak(Render(*engine, 4800).left);
    };
    const float plain = play(false);
    const float routed = play(true);
    ASSERT_GT(plain, 1e-3f);
    EXPECT_LT(routed, 0.6f * plain); // a soft note under full sensitivity
}

// The plan reports settled gains only when a step moves none of them, and keeps them settled
// while new lane values give the same targets.
TEST(RhythmStretches, GainsSettleAndStaySettledUntilTheirTargetsMove)
{
    const Patch patch = WithRhythmRoutes(Patch{}, 0.003f);
    RhythmRoutePlan plan;
    RhythmLaneValues values = LaneValues(1);
    plan.Rebuild(patch, kRate, values);
    EXPECT_FALSE(plan.Settled());
    int steps = 0;
    while (!plan.Settled() && steps < 200000) {
        plan.Step();
        ++steps;
    }
    ASSERT_TRUE(plan.Settled());
    EXPECT_GT(steps, 10);
    const RhythmModulation settled = plan.Modulation();
    plan.UpdateTargets(patch, values);
    EXPECT_TRUE(plan.Settled());
    plan.Step();
    for (int c = 0; c < kControlCount; ++c) {
        EXPECT_EQ(plan.Modulation().offsets[c], settled.offsets[c]) << c;
        EXPECT_EQ(plan.Modulation().scales[c], settled.scales[c]) << c;
    }
    values.value[0] = values.value[0] * 0.5f + 0.1f;
    plan.UpdateTargets(patch, values);
    EXPECT_FALSE(plan.Settled());
    plan.ResetGains();
    EXPECT_FALSE(plan.Settled());
    ASSERT_EQ(plan.MasterBusCount(), 1u);
    EXPECT_EQ(plan.MasterBusDestination(0), ControlId{0});
}

// A plan without routes is left as it is by patch changes without them; the routes of a later
// patch start, and when a patch drops them again they glide to neutral rather than stop.
TEST(RhythmStretches, RoutesComeAndGoAcrossRebuildsWithoutThem)
{
    const Patch none;
    const Patch routed = WithRhythmRoutes(Patch{}, 0.003f);
    const RhythmLaneValues values = LaneValues(1);
    RhythmRoutePlan plan;
    struct Change {
        const Patch* patch;
        std::uint64_t active;
        bool released;
    };
    const Change changes[] = {{&none, 0, false},  {&none, 0, false},  {&routed, 5, false},
                              {&none, 5, true},   {&none, 5, true},   {&routed, 5, false}};
    for (const Change& change : changes) {
        plan.Rebuild(*change.patch, kRate, values);
        for (int i = 0; i < 100; ++i)
            plan.Step();
        ASSERT_EQ(plan.ActiveCount(), change.active);
        if (change.active > 0) {
            EXPECT_EQ(plan.State(0).released, change.released);
        } else {
            EXPECT_EQ(plan.Modulation().destination_count, 0u);
            for (int c = 0; c < kControlCount; ++c)
                ASSERT_TRUE(plan.Modulation().offsets[c] == 0.0f && plan.Modulation().scales[c] == 1.0f) << c;
        }
    }
}

} // namespace
} // namespace kestrune::dsp
