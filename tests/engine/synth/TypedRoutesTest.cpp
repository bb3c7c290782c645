/*
 * Plays single notes through engines whose patches carry typed routes, and checks where each
 * route's signal ends up. The control tests render in short steps and read the live value back in
 * normalized units, so a route's depth adds directly to the patch value: depth 0.3 at an envelope
 * of 0.5 gives base + 0.15. The audio test listens to the output peak and the per-source meters
 * instead. Every case builds its engine from a finished patch, so a patch edited later needs a new
 * engine.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

// These ids also index the snapshot's live_values, so they must stay the controls of
// patch.filter.cutoff and patch.filter.resonance, which the tests convert with them.
constexpr ControlId kCutoff = 9;
constexpr ControlId kResonance = 10;

TEST(TypedRoutes, SampleHoldHoldsFor128OversampledSamples)
{
    Patch patch;
    patch.route.engine[0] = TypedRoute(EngineSignalSource::SubtractiveAudio, EngineRouteTarget::Control, kResonance,
                                       0.5f, EngineRouteAdapter::SampleHold);
    const auto engine = MakeEngine(patch); // 2x oversampling: 64 output samples
    engine->NoteOn(48, 1.0f);
    std::vector<float> held;
    for (int tick = 0; tick < 96; ++tick) { // one voice tick per 8 output samples
        Render(*engine, 8, 8);
        held.push_back(LiveNormalized(*engine, kResonance));
    }
    int changes = 0;
    for (std::size_t i = 1; i < held.size(); ++i) {
        // A hold of 64 output samples spans 8 ticks, so only ticks 8, 16, ... 88 may differ from
        // the one before. That gives 11 chances to change; 8 are enough because neighbouring
        // captures may happen to be equal.
        if (i % 8 != 0)
            EXPECT_EQ(held[i], held[i - 1]) << "tick " << i;
        else
            changes += held[i] != held[i - 1] ? 1 : 0;
    }
    EXPECT_GE(changes, 8); // the audio moves, so the held value does
}

TEST(TypedRoutes, AmpEnvelopeIntoCutoffFollowsTheEnvelope)
{
    Patch patch;
    patch.env = {0.5f, 0.2f, 0.5f, 0.3f, 0.0f, 0.0f, 0.0f}; // a straight half-second attack
    patch.route.engine[0] = TypedRoute(EngineSignalSource::AmpEnvelope, EngineRouteTarget::Control, kCutoff, 0.3f);
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    const float base = ValueToNormalized(kCutoff, patch.filter.cutoff);
    float previous = 0.0f;
    for (int block = 0; block < 100; ++block) {
        Render(*engine, 8, 8); // each block starts with a voice tick
        VisualSnapshot snapshot;
        engine->CaptureVisualSnapshot(snapshot);
        const float env = snapshot.voice_inputs.env;
        const float n = ValueToNormalized(kCutoff, snapshot.live_values[kCutoff]);
        EXPECT_NEAR(n, std::min(base + 0.3f * env, 1.0f), 2e-4f) << block;
        EXPECT_GE(n, previous);
        previous = n;
    }
    // An envelope stuck at 0 would pass the checks in the loop with n equal to base, so this one
    // demands real movement. The margin is small because 800 samples cover only the start of the
    // attack.
    EXPECT_GT(previous, base + 0.002f);
}

TEST(TypedRoutes, ATypedRouteActsOnTheUnmodulatedValueAndRhythmActsLast)
{
    Patch patch;
    patch.mod.route[0] = Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.3f);
    patch.route.engine[1] = TypedRoute(EngineSignalSource::Velocity, EngineRouteTarget::Control, kResonance, 0.2f);
    const float base = ValueToNormalized(kResonance, patch.filter.resonance);
    {
        const auto engine = MakeEngine(patch);
        engine->NoteOn(60, 1.0f);
        Render(*engine, 256);
        EXPECT_NEAR(LiveNormalized(*engine, kResonance), base + 0.2f, 1e-5f); // the route's +0.3 is gone
    }
    // Both earlier routes stay in the patch, so the expected sum is 0.2 + 0.25 = 0.45 above base,
    // still without the 0.3.
    patch.rhythm[0].present = true;
    patch.rhythm[0].route[0] = {true, kResonance, RhythmRouteMode::Add, 0.25f};
    const auto engine = MakeEngine(patch);
    RhythmLaneValues lanes;
    lanes.active[0] = true;
    lanes.value[0] = 1.0f;
    engine->SetRhythmValues(lanes);
    engine->NoteOn(60, 1.0f);
    Render(*engine, 4800); // the lane's gain settles within its 3 ms smoothing
    EXPECT_NEAR(LiveNormalized(*engine, kResonance), base + 0.2f + 0.25f, 1e-4f);
}

// A hybrid sound whose four weights are all 0: only what the master-audio route carries sounds.
TEST(TypedRoutes, AZeroWeightHybridPlaysOnlyTheRoutedSource)
{
    Patch patch;
    patch.architecture = Architecture::Hybrid;
    patch.hybrid = {0.0f, 0.0f, 0.0f, 0.0f};
    {
        const auto engine = MakeEngine(patch);
        engine->NoteOn(60, 1.0f);
        EXPECT_EQ(Peak(Render(*engine, 4800).left), 0.0f);
    }
    patch.route.engine[0] = TypedRoute(EngineSignalSource::FmAudio, EngineRouteTarget::MasterAudio, kNoControl, 1.0f);
    patch.route.engine[1] = TypedRoute(EngineSignalSource::AdditiveAudio, EngineRouteTarget::FilterBus, kNoControl, 1.0f);
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    EXPECT_GT(Peak(Render(*engine, 4800).left), 0.01f);
    const BlockMeters& meters = engine->Meters();
    EXPECT_GT(meters.source_peak[kSlotFm], 0.0f);
    EXPECT_GT(meters.source_peak[kSlotAdditive], 0.0f); // rendered for the bus, which is dropped
    EXPECT_EQ(meters.source_peak[kSlotSubtractive], 0.0f);
    EXPECT_EQ(meters.source_peak[kSlotWavetable], 0.0f);

    // The same sound without the master route is silent again.
    patch.route.engine[0].enabled = false;
    // The filter-bus route is still enabled here, so silence shows that it adds nothing to the
    // output by itself.
    const auto bussed = MakeEngine(patch);
    bussed->NoteOn(60, 1.0f);
    EXPECT_EQ(Peak(Render(*bussed, 4800).left), 0.0f);
}

} // namespace
} // namespace kestrune::dsp
