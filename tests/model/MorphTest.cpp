/*
 * Checks how two patches are blended at a position between 0 and 1. At or beyond the ends one side
 * comes back untouched; in between, numbers blend linearly or on a log scale, discrete fields come
 * from the nearer side, and the result is sanitised. Records such as routes, macro targets and
 * rhythm lanes blend only if both sides describe the same thing, and otherwise come from one side.
 * Most rules are rows of one table, while rhythm lanes and envelopes have tests of their own.
 */
#include "VariationTestSupport.h"

#include "model/EnvelopeRules.h"
#include "model/Morph.h"
#include "model/RhythmLanes.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::SameRecord;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Two default patches on the heap. A test changes only the fields it cares about, so the other
// fields are equal on both sides and blending does not move them.
struct Pair {
    std::unique_ptr<Patch> a = std::make_unique<Patch>();
    std::unique_ptr<Patch> b = std::make_unique<Patch>();
};

// Clears the buffer first so that no bytes of a longer earlier text remain, which a comparison of
// field images could pick up. Copying at most one byte less than the size keeps the text
// terminated. Only the text is set; the other expression fields stay as they were.
void SetExpression(ModulationRoute& route, const char* text)
{
    std::memset(route.expression.text, 0, sizeof route.expression.text);
    std::strncpy(route.expression.text, text, sizeof route.expression.text - 1);
}

// Route 0 enabled on both sides, alike but for its expression text and amounts.
void RoutesDifferingOnlyInExpressionText(Patch& a, Patch& b)
{
    for (Patch* p : {&a, &b}) {
        p->mod.route[0].enabled = true;
        p->mod.route[0].destination = 10;
    }
    SetExpression(a.mod.route[0], "lfo1 * 2");
    SetExpression(b.mod.route[0], "lfo1 * 3");
    // The amounts differ so that an unwanted blend would show. At 0.3 it would give a depth of
    // 0.38 and a slew of 0.16 instead of the 0.2 and 0.1 of side A.
    a.mod.route[0].depth = 0.2f;
    b.mod.route[0].depth = 0.8f;
    a.mod.route[0].slew = 0.1f;
    b.mod.route[0].slew = 0.3f;
}

// One blend at position x. expect also receives both inputs, so a row can require that a record
// was taken whole from one of them.
struct MorphCase {
    std::string name;
    std::function<void(Patch& a, Patch& b)> setup;
    float x;
    std::function<void(const Patch& out, const Patch& a, const Patch& b)> expect;
};

} // namespace

TEST(Morph, EndPointsReturnTheSidesByteForByte)
{
    Pair s;
    // Out-of-range values show that the end points are not sanitised.
    s.a->filter.cutoff = 50000.0f;
    s.a->release_stages.assigned = false;
    s.b->gain = 7.0f;
    s.b->architecture = Architecture::Retired;
    const auto imageA = FieldImage(*s.a);
    const auto imageB = FieldImage(*s.b);
    // Positions at or below 0 give A and finite ones from 1 upwards give B. Positive infinity
    // gives A, like NaN, so the check for a finite position has to come before the upper bound.
    const struct {
        float x;
        bool isA;
    } cases[] = {{0.0f, true}, {kNaN, true}, {-1.0f, true}, {-kInf, true}, {kInf, true},
                 {1.0f, false}, {2.0f, false}};
    for (const auto& c : cases) {
        const auto out = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, c.x));
        EXPECT_TRUE(FieldImage(*out) == (c.isA ? imageA : imageB)) << c.x;
    }
}

TEST(Morph, BlendTable)
{
    // A log blend at the middle is the geometric mean: cutoffs of 100 and 10000 give 1000. It
    // needs positive inputs, hence the floors; a cutoff of 0 counts as 10, and with 1000 that
    // gives 100. Whole numbers are blended and then rounded: 1 and 8 voices give 4.5 and so 5, and
    // 18 and 19 partials give 18.5 and so 19, where rounding half to even would give 18.
    const std::vector<MorphCase> cases = {
        {"cutoff blends on a log scale", [](Patch& a, Patch& b) { a.filter.cutoff = 100.0f; b.filter.cutoff = 10000.0f; },
         0.5f, [](const Patch& o, const Patch&, const Patch&) { EXPECT_NEAR(o.filter.cutoff, 1000.0f, 0.01f); }},
        {"a cutoff of 0 counts as the floor of 10",
         [](Patch& a, Patch& b) { a.filter.cutoff = 0.0f; b.filter.cutoff = 1000.0f; }, 0.5f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_NEAR(o.filter.cutoff, 100.0f, 0.001f); }},
        {"a brightness below 20 counts as the floor of 20",
         [](Patch& a, Patch& b) { a.fx.brightness = 5.0f; b.fx.brightness = 2000.0f; }, 0.5f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_NEAR(o.fx.brightness, 200.0f, 0.01f); }},
        {"unison voices round half away from zero",
         [](Patch& a, Patch& b) { a.unison.voices = 1; b.unison.voices = 8; }, 0.5f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_EQ(o.unison.voices, 5u); }},
        {"partial counts round half away from zero",
         [](Patch& a, Patch& b) { a.add.partials = 18; b.add.partials = 19; }, 0.5f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_EQ(o.add.partials, 19u); }},
        {"linear values", [](Patch& a, Patch& b) { a.gain = 0.2f; b.gain = 0.6f; }, 0.25f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_FLOAT_EQ(o.gain, 0.3f); }},
        {"envelope times blend on a log scale, sustain linearly",
         [](Patch& a, Patch& b) {
             a.env.attack = 0.001f; b.env.attack = 0.1f;
             a.env.release = 0.0f; b.env.release = 0.01f; // 0 counts as 0.0001
             a.env.sustain = 0.2f; b.env.sustain = 0.4f;
         },
         0.5f,
         [](const Patch& o, const Patch&, const Patch&) {
             // Attack is the square root of 0.001 times 0.1, which is 0.01. Release starts from
             // the floor of 0.0001, and with 0.01 that makes 0.001.
             EXPECT_NEAR(o.env.attack, 0.01f, 1e-6f);
             EXPECT_NEAR(o.env.release, 0.001f, 1e-7f);
             EXPECT_FLOAT_EQ(o.env.sustain, 0.3f);
         }},
        {"discrete fields come from B at the middle",
         [](Patch& a, Patch& b) {
             // The differing fields span several parts of the patch, locks included, so the lock
             // state switches sides along with the sound. Exactly 0.5 already counts as B.
             a.filter.mode = FilterMode::BandPass; b.filter.mode = FilterMode::HighPass;
             b.architecture = Architecture::Fm;
             b.lock.space = true;
             b.mod.lfo[0].shape = LfoShape::Square;
             b.keyboard.enabled = true;
         },
         0.5f,
         [](const Patch& o, const Patch&, const Patch&) {
             EXPECT_EQ(o.filter.mode, FilterMode::HighPass);
             EXPECT_EQ(o.architecture, Architecture::Fm);
             EXPECT_TRUE(o.lock.space);
             EXPECT_EQ(o.mod.lfo[0].shape, LfoShape::Square);
             EXPECT_TRUE(o.keyboard.enabled);
         }},
        {"discrete fields come from A below the middle",
         [](Patch& a, Patch& b) { a.filter.mode = FilterMode::BandPass; b.filter.mode = FilterMode::HighPass; b.lock.space = true; },
         0.49f,
         [](const Patch& o, const Patch&, const Patch&) {
             EXPECT_EQ(o.filter.mode, FilterMode::BandPass);
             EXPECT_FALSE(o.lock.space);
         }},
        {"the nearer side's release stages are derived when not set",
         [](Patch& a, Patch&) { a.release_stages = {}; }, 0.3f,
         [](const Patch& o, const Patch&, const Patch&) {
             // A is the nearer side at 0.3 and its stages were cleared, so the result must hold
             // stages worked out from the envelopes, not the empty record.
             EXPECT_TRUE(o.release_stages.assigned);
             EXPECT_TRUE(o.release_stages.env); // the default shared envelope is not neutral
             EXPECT_FALSE(o.release_stages.source[0]);
         }},
        {"matching modulation routes blend",
         [](Patch& a, Patch& b) {
             for (Patch* p : {&a, &b}) {
                 p->mod.route[0].enabled = true;
                 p->mod.route[0].destination = 10;
                 SetExpression(p->mod.route[0], "lfo1 * 2");
             }
             // Equal text, destination and enabled state make the routes match, so the depth is
             // 0.2 + 0.25 * 0.6 = 0.35.
             a.mod.route[0].depth = 0.2f; b.mod.route[0].depth = 0.8f;
         },
         0.25f, [](const Patch& o, const Patch&, const Patch&) { EXPECT_FLOAT_EQ(o.mod.route[0].depth, 0.35f); }},
        {"routes that differ only in expression text come whole from A",
         RoutesDifferingOnlyInExpressionText,
         0.3f,
         [](const Patch& o, const Patch& a, const Patch&) {
             // Compares the whole route record, so a slew or any other field blended on its own
             // would fail as well.
             EXPECT_TRUE(SameRecord(o, FieldImage(o), FieldImage(a), o.mod.route[0]));
         }},
        {"routes that differ only in expression text come whole from B",
         RoutesDifferingOnlyInExpressionText,
         0.7f,
         [](const Patch& o, const Patch&, const Patch& b) {
             EXPECT_TRUE(SameRecord(o, FieldImage(o), FieldImage(b), o.mod.route[0]));
         }},
        {"routes on different MIDI controllers do not blend",
         [](Patch& a, Patch& b) {
             for (Patch* p : {&a, &b}) {
                 p->mod.route[0].enabled = true;
                 p->mod.route[0].source = ModSourceKind::MidiCc;
                 p->mod.route[0].destination = 10;
             }
             // The controller number is part of what a route is. Blending it would pass through
             // unrelated controllers, so the nearer route is used and the depth stays 0.2 instead
             // of 0.38.
             a.mod.route[0].cc = 1; b.mod.route[0].cc = 74;
             a.mod.route[0].depth = 0.2f; b.mod.route[0].depth = 0.8f;
         },
         0.3f, [](const Patch& o, const Patch&, const Patch&) { EXPECT_FLOAT_EQ(o.mod.route[0].depth, 0.2f); }},
        {"a route enabled on one side only does not blend",
         [](Patch& a, Patch& b) {
             // B's route stays disabled, and its depth of 0.8 must not leak into A's active route.
             a.mod.route[0].enabled = true;
             a.mod.route[0].depth = 0.2f; b.mod.route[0].depth = 0.8f;
         },
         0.3f, [](const Patch& o, const Patch&, const Patch&) { EXPECT_FLOAT_EQ(o.mod.route[0].depth, 0.2f); }},
        {"matching engine routes blend their amount",
         [](Patch& a, Patch& b) {
             for (Patch* p : {&a, &b}) {
                 p->route.engine[2].enabled = true;
                 p->route.engine[2].adapter = EngineRouteAdapter::EnvelopeFollower;
             }
             a.route.engine[2].amount = 0.2f; b.route.engine[2].amount = 0.6f;
         },
         0.5f, [](const Patch& o, const Patch&, const Patch&) { EXPECT_FLOAT_EQ(o.route.engine[2].amount, 0.4f); }},
        {"macro amounts blend; targets only when control and mode match",
         [](Patch& a, Patch& b) {
             // The macro amount always blends here, -0.5 + 0.25 * 1.0 = -0.25. Target 0 matches on
             // both sides and gives 0.2 + 0.25 * 0.4 = 0.3. Target 1 differs in control mode,
             // where the same depth means something else, so it keeps A's 0.2.
             a.macro[1].amount = -0.5f; b.macro[1].amount = 0.5f;
             a.macro[1].target[0] = {9, RelativeMode::Additive, 0.2f};
             b.macro[1].target[0] = {9, RelativeMode::Additive, 0.6f};
             a.macro[1].target[1] = {10, RelativeMode::Additive, 0.2f};
             b.macro[1].target[1] = {10, RelativeMode::Exponential, 0.6f};
         },
         0.25f,
         [](const Patch& o, const Patch&, const Patch&) {
             EXPECT_FLOAT_EQ(o.macro[1].amount, -0.25f);
             EXPECT_FLOAT_EQ(o.macro[1].target[0].depth, 0.3f);
             EXPECT_FLOAT_EQ(o.macro[1].target[1].depth, 0.2f);
         }},
        {"the blended tempo drives tempo-synced controls",
         [](Patch& a, Patch& b) {
             a.performance.bpm = 60.0f; b.performance.bpm = 120.0f;
             a.tempo.control[147] = b.tempo.control[147] = 17; // delay TIME at "1/4"
         },
         0.5f,
         [](const Patch& o, const Patch&, const Patch&) {
             // The tempo has to be blended before synced times are worked out from it. At 90 beats
             // per minute a quarter note lasts 60 / 90 = 0.6667 seconds, whereas a linear blend of
             // the two sides' own quarter notes, 1.0 and 0.5 seconds, would give 0.75.
             EXPECT_FLOAT_EQ(o.performance.bpm, 90.0f);
             EXPECT_NEAR(o.fx.delay_time, 0.6667f, 1e-4f);
         }},
        {"the result is sanitised", [](Patch& a, Patch& b) { a.gain = 3.0f; b.gain = 3.0f; }, 0.5f,
         [](const Patch& o, const Patch&, const Patch&) { EXPECT_EQ(o.gain, 1.0f); }},
    };
    for (const MorphCase& c : cases) {
        Pair s;
        c.setup(*s.a, *s.b);
        const auto out = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, c.x));
        // The checks sit in lambdas that know nothing of their row, so the trace adds the case
        // name to a failure raised inside them.
        SCOPED_TRACE(c.name);
        c.expect(*out, *s.a, *s.b);
    }
}

TEST(Morph, RhythmLanesBlendOnlyWhenBothSidesHoldTheSameLane)
{
    Pair s;
    ASSERT_EQ(AddRhythmLane(s.a->rhythm, false), 0);
    s.a->rhythm[0].level = 0.2f;
    // A blend between the ends is sanitised, so the sides must be too before their images can be
    // compared with it.
    SanitizePatch(*s.a);
    SanitizePatch(*s.b);
    const auto imageA = FieldImage(*s.a);
    const auto imageB = FieldImage(*s.b);

    // Only A has a lane in slot 0, so there is nothing to blend with. At 0.3 the slot is A's whole
    // lane, at 0.7 it is B's slot as it stands.
    const auto early = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, 0.3f));
    EXPECT_TRUE(SameRecord(*early, FieldImage(*early), imageA, early->rhythm[0]));
    const auto late = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, 0.7f));
    EXPECT_TRUE(SameRecord(*late, FieldImage(*late), imageB, late->rhythm[0]));

    // Copying the lane gives B the same id, which makes the two match. At 0.25 the level is 0.2 +
    // 0.25 * 0.4 = 0.3 and the step value falls from 1 to 0.75, while the step's on state is
    // discrete and comes from A.
    s.b->rhythm[0] = s.a->rhythm[0];
    s.b->rhythm[0].level = 0.6f;
    s.b->rhythm[0].step[5].value = 0.0f;
    s.b->rhythm[0].step[5].enabled = !s.a->rhythm[0].step[5].enabled;
    const auto blend = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, 0.25f));
    EXPECT_FLOAT_EQ(blend->rhythm[0].level, 0.3f);
    EXPECT_FLOAT_EQ(blend->rhythm[0].step[5].value, 0.75f);
    EXPECT_EQ(blend->rhythm[0].step[5].enabled, s.a->rhythm[0].step[5].enabled);

    // The id alone decides the match: the contents are unchanged, yet the level is now A's 0.2 and
    // not the blended 0.3.
    s.b->rhythm[0].id += 1; // another lane in the same slot
    const auto other = std::make_unique<Patch>(MorphPatches(*s.a, *s.b, 0.25f));
    EXPECT_FLOAT_EQ(other->rhythm[0].level, 0.2f);
}

TEST(Morph, MorphEnvelopeEndPointsAndCurves)
{
    // The values are attack, decay, sustain, release and then the three curves. Times blend on a
    // log scale, so decay is the square root of 0.01 times 1, or 0.1. Sustain can be 0 and curves
    // can be negative, so these blend linearly; the decay curve goes from 0 to 0.5 and gives 0.25.
    const EnvelopeParams a{0.001f, 0.01f, 0.0f, 1.0f, -1.0f, 0.0f, 0.5f};
    const EnvelopeParams b{0.1f, 1.0f, 1.0f, 0.01f, 1.0f, 0.5f, -0.5f};
    const EnvelopeParams m = MorphEnvelope(a, b, 0.5f);
    EXPECT_NEAR(m.attack, 0.01f, 1e-6f);
    EXPECT_NEAR(m.decay, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(m.sustain, 0.5f);
    EXPECT_NEAR(m.release, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(m.attack_curve, 0.0f);
    EXPECT_FLOAT_EQ(m.decay_curve, 0.25f);
    EXPECT_FLOAT_EQ(m.release_curve, 0.0f);
    // The ends are compared within float rounding here, a looser demand than the exact copy that
    // MorphPatches has to return at its ends.
    EXPECT_FLOAT_EQ(MorphEnvelope(a, b, 0.0f).attack, a.attack);
    EXPECT_FLOAT_EQ(MorphEnvelope(a, b, 1.0f).release, b.release);
}
