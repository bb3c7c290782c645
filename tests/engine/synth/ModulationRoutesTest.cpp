/*
 * Checks how modulation routes move controls, both in the reported live values and in the sound. A
 * test puts routes into a patch, starts a note whose velocity is a known source value, renders so
 * that the routes are applied, and compares the live position with bias + depth * source, or with
 * base + depth * source for Add. Several tests hand the same engine a new patch or controller
 * value while the note sounds, since results kept from earlier inputs must then be worked out
 * again.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include "model/ControlAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr ControlId kCutoff = 9;
constexpr ControlId kResonance = 10;
constexpr ControlId kGain = 0;

TEST(ModulationRoutes, LfoIntoCutoffSwingsByTheDepthAndClamps)
{
    Patch patch;
    patch.mod.lfo[0] = {5.0f, 1.0f, 0.0f, LfoShape::Sine};
    patch.mod.route[0] = Route(ModSourceKind::Lfo1, kCutoff, ModMode::Add, 0.5f);
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 1.0f);
    const float base = ValueToNormalized(kCutoff, patch.filter.cutoff);
    float lowest = 1.0f, highest = 0.0f;
    // 1200 blocks of 8 samples make 48000 / 5 = 9600, so the readings cover both the trough and
    // the crest.
    for (int block = 0; block < 1200; ++block) { // one LFO period: 9600 samples
        Render(*engine, 8, 8);
        const float n = LiveNormalized(*engine, kCutoff);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    // Holds only while the default cutoff lies in the upper half of its range: the trough then
    // stays clear of 0 while the crest runs into 1.
    EXPECT_NEAR(lowest, base - 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(highest, 1.0f); // base + 0.5 lies beyond the range
}

// Routes onto the resonance, in route order, with a note of velocity 0.8 and controllers set.
struct RouteMathCase {
    const char* name;
    std::vector<ModulationRoute> routes;
    float expected; // normalised resonance; below 0: the base plus -expected
};

TEST(ModulationRoutes, RouteMathsFollowTheRouteTable)
{
    const float base = ValueToNormalized(kResonance, Patch{}.filter.resonance);
    ModulationRoute cc = Route(ModSourceKind::MidiCc, kResonance, ModMode::Absolute, 1.0f);
    cc.cc = 74;
    ModulationRoute highCc = cc;
    highCc.cc = 200; // beyond 127: reads controller 127
    // Depth 0 removes the random draw from the result and leaves the bias of 0.4, so the outcome
    // is predictable.
    ModulationRoute random = Route(ModSourceKind::Random, kResonance, ModMode::Absolute, 0.0f, 0.4f);
    // With velocity 0.8, the first case gives 0.25 + 0.5 * 0.8 = 0.65. Two Add routes of depth 0.1
    // give 2 * 0.08 = 0.16 over the base, written as -0.16. An Absolute route after them drops
    // that sum and gives 0.65 again.
    const std::vector<RouteMathCase> cases = {
        {"absolute, unipolar", {Route(ModSourceKind::Velocity, kResonance, ModMode::Absolute, 0.5f, 0.25f)}, 0.65f},
        {"absolute, bipolar mapped to 0..1", {random}, 0.4f},
        {"two add routes sum",
         {Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f),
          Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f)},
         -0.16f},
        {"a later absolute route overrides",
         {Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f),
          Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f),
          Route(ModSourceKind::Velocity, kResonance, ModMode::Absolute, 0.5f, 0.25f)},
         0.65f},
        {"transform acts as add for other sources",
         {Route(ModSourceKind::Velocity, kResonance, ModMode::Transform, 0.1f)},
         -0.08f},
        {"a controller route reads its controller", {cc}, 0.3f},
        {"controller numbers above 127 read 127", {highCc}, 0.9f},
        {"timbre is mapped to 0..1", {Route(ModSourceKind::Timbre, kResonance, ModMode::Absolute, 1.0f)}, 0.75f},
    };
    for (const RouteMathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Patch patch;
        for (std::size_t i = 0; i < c.routes.size(); ++i)
            patch.mod.route[i] = c.routes[i];
        const auto engine = MakeEngine(patch);
        // The two controllers hold different values, so the result tells which one a route read.
        engine->SetController(74, 0.3f);
        engine->SetController(127, 0.9f);
        // The 0.5 is the timbre. It runs from -1 to 1, so the Absolute route sees (0.5 + 1) / 2 =
        // 0.75.
        engine->NoteOn(60, 0.8f, {0.0f, 0.0f, 0.5f, 0.0f});
        Render(*engine, 256);
        // Subtracting the negative number adds the offset: base - (-0.08) is base + 0.08.
        const float expected = c.expected >= 0.0f ? c.expected : base - c.expected;
        EXPECT_NEAR(LiveNormalized(*engine, kResonance), expected, 1e-5f);
    }
}

TEST(ModulationRoutes, AGlobalVelocityRouteKeepsTheLastVelocity)
{
    Patch patch;
    patch.mod.route[3] = Route(ModSourceKind::Velocity, kGain, ModMode::Absolute, 1.0f);
    patch.mod.route[4] = Route(ModSourceKind::Envelope, 141, ModMode::Absolute, 1.0f); // saturation
    const auto engine = MakeEngine(patch);
    const std::uint32_t id = engine->NoteOn(60, 0.6f);
    // 50 ms, by which time the envelope has risen past half.
    Render(*engine, 2400);
    EXPECT_NEAR(LiveNormalized(*engine, kGain), 0.6f, 1e-6f);
    EXPECT_GT(LiveNormalized(*engine, 141), 0.5f);
    engine->NoteOff(id);
    // One second outlasts the release, so the voice has ended.
    Render(*engine, 48000);
    // Without this, the two checks below could pass or fail on a voice that still sounds.
    ASSERT_EQ(engine->CountActiveVoices(), 0u);
    EXPECT_NEAR(LiveNormalized(*engine, kGain), 0.6f, 1e-6f);
    EXPECT_EQ(LiveNormalized(*engine, 141), 0.0f); // no voice: the envelope source reads 0
}

// A route starts from the destination's value in the patch the engine holds now: a new patch
// moves the start, and once the route stops the destination rests on the new value exactly.
struct NewBaseCase {
    const char* name;
    ModulationRoute route;
    // Takes the base as a value, not a position, because a transform works on the value before it
    // is normalised, while an Add works on the position after.
    float (*expected)(ControlId destination, float base); // the live position over a base value
};

TEST(ModulationRoutes, ARouteFollowsTheNewPatchAndLetsGoWhenItStops)
{
    ModulationRoute transform = ExpressionRoute("x*0.5", kResonance);
    transform.mode = ModMode::Transform;
    const std::vector<NewBaseCase> cases = {
        {"voice add route",
         Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f),
         [](ControlId d, float base) { return ValueToNormalized(d, base) + 0.08f; }},
        {"voice transform of x", transform,
         [](ControlId d, float base) { return ValueToNormalized(d, base * 0.5f); }},
        {"exponential destination",
         Route(ModSourceKind::Velocity, kCutoff, ModMode::Add, -0.1f),
         [](ControlId d, float base) { return ValueToNormalized(d, base) - 0.08f; }},
        {"master-bus add route",
         Route(ModSourceKind::Velocity, 141, ModMode::Add, 0.1f),
         [](ControlId d, float base) { return ValueToNormalized(d, base) + 0.08f; }},
    };
    for (const NewBaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlId d = c.route.destination;
        const ControlDescriptor* descriptor = FindControlDescriptor(d);
        // The descriptor is dereferenced for its range just below, so an unknown id has to stop
        // the test here.
        ASSERT_NE(descriptor, nullptr);
        // The two bases lie at 30 and 60 percent of the value range, far enough apart that a start
        // kept from the first patch would miss the second expectation.
        const float first = descriptor->min + (descriptor->max - descriptor->min) * 0.3f;
        const float second = descriptor->min + (descriptor->max - descriptor->min) * 0.6f;
        Patch patch;
        patch.mod.route[2] = c.route;
        SetControlValue(patch, d, first);
        const auto engine = MakeEngine(patch);
        engine->NoteOn(60, 0.8f);
        Render(*engine, 256);
        EXPECT_NEAR(LiveNormalized(*engine, d), c.expected(d, first), 1e-5f);

        // The note plays on through both patch changes, so the running voice has to pick up the
        // new base.
        SetControlValue(patch, d, second);
        engine->SetPatch(patch);
        Render(*engine, 256);
        EXPECT_NEAR(LiveNormalized(*engine, d), c.expected(d, second), 1e-5f);

        patch.mod.route[2].enabled = false;
        engine->SetPatch(patch);
        Render(*engine, 256);
        VisualSnapshot snapshot;
        engine->CaptureVisualSnapshot(snapshot);
        // Compared exactly and as a value: no remainder of the route may stay, and no rounding
        // from a normalised position may hide one.
        EXPECT_EQ(snapshot.live_values[d], second);
    }
}

TEST(ModulationRoutes, ARouteOnASteadySourceMovesWithTheRoutesBeforeIt)
{
    // The velocity route adds the same amount at every tick onto a value the LFO keeps moving.
    Patch alone;
    alone.mod.lfo[0] = {5.0f, 1.0f, 0.0f, LfoShape::Sine};
    alone.mod.route[0] = Route(ModSourceKind::Lfo1, kResonance, ModMode::Add, 0.15f);
    Patch both = alone;
    // Slot 1 runs after slot 0, so the velocity's 0.1 * 0.8 = 0.08 goes on top of what the LFO has
    // just produced. If the sum were kept because the velocity stands still, the LFO's movement
    // would be lost.
    both.mod.route[1] = Route(ModSourceKind::Velocity, kResonance, ModMode::Add, 0.1f);
    const auto lfoOnly = MakeEngine(alone);
    const auto withVelocity = MakeEngine(both);
    lfoOnly->NoteOn(60, 0.8f);
    withVelocity->NoteOn(60, 0.8f);
    float lowest = 1.0f, highest = 0.0f;
    // 300 blocks of 32 samples are one LFO period. Both engines take the same blocks, which keeps
    // their LFO phases equal at each comparison.
    for (int block = 0; block < 300; ++block) {
        Render(*lfoOnly, 32, 32);
        Render(*withVelocity, 32, 32);
        const float n = LiveNormalized(*lfoOnly, kResonance);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        ASSERT_NEAR(LiveNormalized(*withVelocity, kResonance), n + 0.08f, 1e-5f) << "block " << block;
    }
    // The full swing is 2 * 0.15 = 0.3. Without this check, two motionless values 0.08 apart would
    // pass.
    EXPECT_GT(highest - lowest, 0.2f); // the LFO did move the value
}

TEST(ModulationRoutes, WhatARouteRefreshesFollowsTheRouteToItsNewControl)
{
    constexpr ControlId kUnisonVoices = 137;
    constexpr ControlId kAttack = 14;
    Patch onAttack;
    onAttack.mod.route[0] = Route(ModSourceKind::Velocity, kAttack, ModMode::Absolute, 1.0f);
    // Only the destination differs between the two patches; source, mode and depth stay equal, so
    // a comparison of those alone would not notice the change.
    Patch onUnison = onAttack;
    onUnison.mod.route[0].destination = kUnisonVoices;
    const auto engine = MakeEngine(onAttack);
    engine->NoteOn(60, 0.8f);
    const auto unisonCount = [&] {
        for (int v = 0; v < kVoiceCount; ++v) {
            if (engine->VoiceAt(v).IsActive())
                return engine->VoiceAt(v).UnisonCount();
        }
        // Matches none of the stages, so a note that has ended fails the test.
        return 0u;
    };
    const struct {
        const Patch* patch;
        // 1 + 0.8 * 7 = 6.6, which rounds to 7. When the route leaves, the count has to fall back
        // to the patch's single voice.
        std::uint32_t voices; // 0.8 of the way from 1 to 8 voices rounds to 7
    } stages[] = {{&onAttack, 1u}, {&onUnison, 7u}, {&onAttack, 1u}, {&onUnison, 7u}};
    // Each destination comes up twice, so that returning to a control seen before is tested as
    // well as the first move.
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        engine->SetPatch(*stages[i].patch);
        Render(*engine, 256);
        EXPECT_EQ(unisonCount(), stages[i].voices) << "stage " << i;
    }
}

// The oscillators' tuning ratios are kept from the tune and fine controls they were worked out
// from: a route onto any of those controls must sound as the same value set in the patch.
TEST(ModulationRoutes, ARouteOntoATuneOrFineControlTunesLikeThePatchValue)
{
    const struct {
        const char* name;
        ControlId control;
    } cases[] = {{"oscillator 1 tune", 159}, {"oscillator 1 fine", 160},
                 {"oscillator 2 tune", 162}, {"oscillator 2 fine", 163}};
    for (const auto& c : cases) {
        Patch base;
        base.classic.osc2Level = 1.0f; // the second oscillator's tuning is heard too
        Patch routed = base;
        // Depth 1 at velocity 0.8 puts the control at position 0.8, the same place the direct
        // patch writes below.
        routed.mod.route[0] = Route(ModSourceKind::Velocity, c.control, ModMode::Absolute, 1.0f);
        Patch direct = base;
        WriteControl(direct, c.control, NormalizedToValue(c.control, 0.8f));
        // A new engine for each patch makes the three renders start from the same state, so they
        // can be compared sample by sample.
        const auto play = [](const Patch& patch) {
            const auto engine = MakeEngine(patch);
            engine->NoteOn(57, 0.8f);
            return Render(*engine, 4800).left;
        };
        const std::vector<float> heard = play(routed);
        const std::vector<float> wanted = play(direct);
        const std::vector<float> untuned = play(base);
        // The largest difference between routed and direct shows an error in tuning; the one
        // between untuned and direct shows that the control changes the sound at all, without
        // which the first would prove nothing.
        float off = 0.0f, moved = 0.0f;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            off = std::max(off, std::fabs(heard[i] - wanted[i]));
            moved = std::max(moved, std::fabs(untuned[i] - wanted[i]));
        }
        EXPECT_LT(off, 1e-4f) << c.name;
        EXPECT_GT(moved, 0.05f) << c.name; // the tuning is audible
    }
}

// The unison detunes and spreads are set again only when their inputs move: a controller that
// moves the routed width, away and back, must move the stereo spread with it each time.
TEST(ModulationRoutes, ARoutedUnisonWidthFollowsItsControllerEachTimeItMoves)
{
    constexpr ControlId kUnisonWidth = 139;
    constexpr std::uint8_t kController = 20;
    Patch patch;
    patch.unison.voices = 4;
    // The patch itself has no width, so any spread heard comes from the route, which sets the
    // width to the controller's value.
    patch.unison.width = 0.0f;
    ModulationRoute route = Route(ModSourceKind::MidiCc, kUnisonWidth, ModMode::Absolute, 1.0f);
    route.cc = kController;
    patch.mod.route[0] = route;
    const auto engine = MakeEngine(patch);
    engine->NoteOn(48, 0.8f);
    // Side energy over mid energy of the last half of a rendered stretch.
    const auto sideRatio = [&](float controller) {
        engine->SetController(kController, controller);
        const Stereo out = Render(*engine, 9600);
        double side = 0.0, mid = 0.0;
        // The first half is left out so that the attack and the change of width are over before
        // measuring.
        for (std::size_t i = out.left.size() / 2; i < out.left.size(); ++i) {
            const double l = out.left[i], r = out.right[i];
            // Equal channels cancel in l - r, so a centred sound has no side energy.
            side += (l - r) * (l - r);
            mid += (l + r) * (l + r);
        }
        // The floor keeps a silent stretch from dividing zero by zero.
        return side / std::max(mid, 1e-30);
    };
    // The four calls run on one sounding note, and their order is the test: each moves the
    // controller away from where the previous call left it.
    const double narrow = sideRatio(0.0f);
    const double wide = sideRatio(1.0f);
    const double narrowAgain = sideRatio(0.0f);
    const double wideAgain = sideRatio(1.0f);
    // If narrow is exactly 0, ten times it is 0 as well; the added 1e-4 still demands a real
    // spread.
    EXPECT_GT(wide, 10.0 * narrow + 1e-4);
    EXPECT_GT(wideAgain, 10.0 * narrowAgain + 1e-4);
    EXPECT_LT(narrowAgain, 0.1 * wide);
}

TEST(ModulationRoutes, TheLfoPhaseMovesAtTheRateOfTheMomentFromPatchOrRoute)
{
    constexpr ControlId kLfo1Rate = 154;
    Patch slow;
    slow.mod.lfo[0] = {3.0f, 1.0f, 0.0f, LfoShape::Sine};
    slow.mod.route[0] = Route(ModSourceKind::Lfo1, kCutoff, ModMode::Add, 0.1f);
    Patch fast = slow;
    fast.mod.lfo[0].rate = 7.0f;
    Patch routed = slow;
    routed.mod.route[1] = Route(ModSourceKind::Velocity, kLfo1Rate, ModMode::Absolute, 1.0f);
    // The rate the velocity route should reach: position 0.8 of the rate control, turned back into
    // its value.
    const float routedRate = NormalizedToValue(kLfo1Rate, 0.8f);
    const auto engine = MakeEngine(slow);
    engine->NoteOn(60, 0.8f);
    const auto phase = [&] {
        for (int v = 0; v < kVoiceCount; ++v) {
            if (engine->VoiceAt(v).IsActive())
                return engine->VoiceAt(v).LfoPhase(0);
        }
        // Only a fallback when no voice is active; the phase differences below need the note to
        // stay alive.
        return -1.0f;
    };
    const struct {
        const Patch* patch;
        float rate;
    } stages[] = {{&slow, 3.0f}, {&fast, 7.0f}, {&routed, routedRate}, {&slow, 3.0f}};
    // The last stage returns to the slow patch, so the rate set by the route must let go again.
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        engine->SetPatch(*stages[i].patch);
        Render(*engine, 256); // the new rate is in place from here on
        // The phase runs on across patches, so each stage measures from its own start.
        const float start = phase();
        Render(*engine, 4800); // 0.1 s
        const float moved = phase() - start;
        // The phase wraps at 1, so the end can lie below the start: from 0.9 to 0.2 is -0.7, and
        // subtracting its floor of -1 gives 0.3. The expected side drops whole turns in the same
        // way; 3 Hz over 0.1 s is 0.3 of a turn, 7 Hz is 0.7.
        EXPECT_NEAR(moved - std::floor(moved), stages[i].rate * 0.1f - std::floor(stages[i].rate * 0.1f), 1e-3f)
            << "stage " << i;
    }
}

TEST(ModulationRoutes, RoutesWithoutADestinationDoNothing)
{
    Patch patch;
    patch.mod.route[0] = Route(ModSourceKind::Velocity, kNoControl, ModMode::Absolute, 1.0f);
    patch.mod.route[1] = Route(ModSourceKind::Velocity, 63, ModMode::Absolute, 1.0f); // a retired control
    const auto engine = MakeEngine(patch);
    engine->NoteOn(60, 0.8f);
    Render(*engine, 256);
    VisualSnapshot snapshot;
    engine->CaptureVisualSnapshot(snapshot);
    // Looks at each control, so a route that wrote to some other place would show up too.
    for (int id = 0; id < kControlCount; ++id)
        EXPECT_EQ(snapshot.live_values[id], snapshot.patch_values[id]) << id;
}

} // namespace
} // namespace kestrune::dsp
