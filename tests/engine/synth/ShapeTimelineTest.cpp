/*
 * Follows the clock of expression ramps through a running engine, using the visual snapshot to
 * read both the seconds since a route's trigger and the live control value. Each step renders a
 * known number of frames at 48 kHz and compares the two with a ramp computed here. Edits go in
 * through SetPatch while the note is held, so the tests show which events reset the clock and
 * which leave it running.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr ControlId kResonance = 10; // 0..0.995, linear
constexpr ControlId kSaturation = 141; // a master-bus control

float Live(const SynthEngine& engine, ControlId id)
{
    VisualSnapshot snapshot;
    engine.CaptureVisualSnapshot(snapshot);
    return snapshot.live_values[id];
}

double TriggerSeconds(const SynthEngine& engine, int route)
{
    VisualSnapshot snapshot;
    engine.CaptureVisualSnapshot(snapshot);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(snapshot.route_triggers[route].valid);
    return snapshot.route_triggers[route].seconds;
}

// A ramp from the captured value up to the control's maximum over `seconds`.
float RampValue(float base, float maximum, double elapsed, double seconds)
{
    // Past the ramp's length the value holds at the maximum.
    const double t = std::min(elapsed / seconds, 1.0);
    return static_cast<float>(base + (maximum - base) * t);
}

TEST(ShapeTimeline, AVoiceShapeSurvivesUnrelatedEditsAndRestartsOnANewText)
{
    Patch patch;
    patch.mod.route[2] = ExpressionRoute("rampUp(1,2s)", kResonance);
    ASSERT_TRUE(patch.mod.route[2].expression.valid);
    ASSERT_TRUE(patch.mod.route[2].expression.returns_shape);
    // The ramp starts from the patch's own resonance, so this stays the base for all three checks.
    const float base = patch.filter.resonance;
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    Render(*engine, 48000);
    EXPECT_NEAR(TriggerSeconds(*engine, 2), 1.0, 0.001);
    EXPECT_NEAR(Live(*engine, kResonance), RampValue(base, 0.995f, 1.0, 2.0), 0.002f);

    Patch unrelated = patch;
    unrelated.fx.tone = 0.3f;
    engine->SetPatch(unrelated);
    Render(*engine, 24000);
    EXPECT_NEAR(TriggerSeconds(*engine, 2), 1.5, 0.001);
    // 1.5 s of 2 s is three quarters of the way up; a restart at the edit would give only one
    // quarter.
    EXPECT_NEAR(Live(*engine, kResonance), RampValue(base, 0.995f, 1.5, 2.0), 0.002f);

    // Copied from the previous edit so that only the route's text differs.
    Patch rewritten = unrelated;
    rewritten.mod.route[2] = ExpressionRoute("rampUp(1,3s)", kResonance);
    engine->SetPatch(rewritten);
    Render(*engine, 24000);
    EXPECT_NEAR(TriggerSeconds(*engine, 2), 0.5, 0.001);
    // The new ramp climbs from the patch value again, not from the level already reached: 0.5 s of
    // 3 s is one sixth of the way.
    EXPECT_NEAR(Live(*engine, kResonance), RampValue(base, 0.995f, 0.5, 3.0), 0.002f);
}

TEST(ShapeTimeline, AMasterBusShapeRestartsAtEveryNoteOn)
{
    Patch patch;
    patch.mod.route[5] = ExpressionRoute("rampUp(1,2s)", kSaturation);
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    Render(*engine, 24000);
    EXPECT_NEAR(TriggerSeconds(*engine, 5), 0.5, 0.001);
    Patch unrelated = patch;
    unrelated.filter.cutoff = 3000.0f;
    engine->SetPatch(unrelated); // an edit keeps the timeline
    Render(*engine, 4800);
    EXPECT_NEAR(TriggerSeconds(*engine, 5), 0.6, 0.001);
    // The first note is still held, yet the second resets the clock: 0.1 s follows instead of 0.7
    // s.
    engine->NoteOn(64, 1.0f);
    Render(*engine, 4800);
    EXPECT_NEAR(TriggerSeconds(*engine, 5), 0.1, 0.001);
    EXPECT_NEAR(Live(*engine, kSaturation), RampValue(patch.fx.saturation, 1.0f, 0.1, 2.0), 0.002f);
}

} // namespace
} // namespace kestrune::dsp
