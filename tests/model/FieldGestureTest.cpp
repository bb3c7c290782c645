/*
 * Pins how ApplyFieldGesture turns a force and a signed amount into changes of a patch. Each test
 * starts from a sanitised patch, applies the gesture to a copy and compares the two, either field
 * by field or as whole field images. Exact steps are checked per architecture first, then the
 * rules that hold across amounts: limiting, mirrored forces, range ends and the unknown force.
 */
#include "PatchFieldVisitor.h"

#include "model/FieldGesture.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;

namespace {

constexpr Architecture kArchitectures[] = {Architecture::Subtractive, Architecture::Fm, Architecture::Additive,
                                           Architecture::Retired, Architecture::Hybrid};

// The effects start above zero so that a lowering gesture has room to show, and two voices leave
// Wide something to raise. Sanitising here matters because the gesture sanitises as well:
// otherwise a repaired field would look like an effect of the gesture.
std::unique_ptr<Patch> SanitisedWith(Architecture architecture)
{
    auto p = std::make_unique<Patch>();
    p->architecture = architecture;
    p->fx.saturation = 0.4f;
    p->fx.reverb_mix = 0.3f;
    p->fx.delay_mix = 0.2f;
    p->unison.voices = 2;
    SanitizePatch(*p);
    return p;
}

// Works on a copy, so the starting patch stays usable as the baseline for several gestures.
std::unique_ptr<Patch> Gestured(const Patch& from, PerceptualForce force, float amount)
{
    auto p = std::make_unique<Patch>(from);
    ApplyFieldGesture(*p, force, amount);
    return p;
}

// The plain cast also lets a test pass 8, one past the last force.
PerceptualForce Force(int i) { return static_cast<PerceptualForce>(i); }

} // namespace

TEST(FieldGesture, Labels)
{
    // Listed in enum order, with each force four places before its opposite: BRIGHT at 0 and DARK
    // at 4, WILD at 1 and CLEAN at 5.
    const char* expected[] = {"BRIGHT", "WILD", "WIDE", "DEEP", "DARK", "CLEAN", "FOCUSED", "DRY"};
    for (int i = 0; i < kPerceptualForceCount; ++i)
        EXPECT_STREQ(PerceptualForceLabel(Force(i)), expected[i]);
    EXPECT_STREQ(PerceptualForceLabel(Force(8)), "");
}

TEST(FieldGesture, ValuesPerForceAndArchitecture)
{
    struct Case {
        std::string name;
        Architecture architecture;
        PerceptualForce force;
        float amount;
        // Receives both patches because most expectations are steps relative to the starting
        // value, not fixed results.
        std::function<void(const Patch& before, const Patch& after)> expect;
    };
    // Amounts are chosen to give easy numbers: 0.4 of two and a half octaves is exactly one
    // octave, so bright doubles the cutoff and dark halves it.
    const std::vector<Case> cases = {
        {"bright fm", Architecture::Fm, PerceptualForce::Bright, 0.5f,
         [](const Patch& b, const Patch& a) {
             // Half a push gives half the full step, here 2.0 for the matrix entry and 0.35 for
             // the level. The unchanged cutoff shows that FM gets brighter through modulation, not
             // through the filter.
             EXPECT_FLOAT_EQ(a.fm.matrix[1], b.fm.matrix[1] + 1.0f);
             EXPECT_FLOAT_EQ(a.fm.op[1].level, b.fm.op[1].level + 0.175f);
             EXPECT_EQ(a.filter.cutoff, b.filter.cutoff);
         }},
        {"bright additive rounds half away from zero", Architecture::Additive, PerceptualForce::Bright, 0.25f,
         [](const Patch& b, const Patch& a) {
             // The dark case below must lose the same 4 partials, so rounding has to be
             // symmetrical about zero.
             EXPECT_EQ(a.add.partials, b.add.partials + 4);
             EXPECT_FLOAT_EQ(a.add.slope, b.add.slope - 0.1375f);
         }},
        {"dark additive", Architecture::Additive, PerceptualForce::Dark, 0.25f,
         [](const Patch& b, const Patch& a) { EXPECT_EQ(a.add.partials, b.add.partials - 4); }},
        {"bright subtractive: two and a half octaves per unit", Architecture::Subtractive, PerceptualForce::Bright,
         0.4f, [](const Patch& b, const Patch& a) { EXPECT_FLOAT_EQ(a.filter.cutoff, b.filter.cutoff * 2.0f); }},
        {"dark hybrid", Architecture::Hybrid, PerceptualForce::Dark, 0.4f,
         [](const Patch& b, const Patch& a) { EXPECT_FLOAT_EQ(a.filter.cutoff, b.filter.cutoff * 0.5f); }},
        {"wild fm", Architecture::Fm, PerceptualForce::Wild, 0.5f,
         [](const Patch& b, const Patch& a) {
             EXPECT_FLOAT_EQ(a.fm.matrix[1], b.fm.matrix[1] + 1.6f);
             EXPECT_FLOAT_EQ(a.fm.matrix[6], b.fm.matrix[6] + 0.9f);
             EXPECT_FLOAT_EQ(a.fm.op[2].feedback, b.fm.op[2].feedback + 0.6f);
         }},
        {"wild additive", Architecture::Additive, PerceptualForce::Wild, -0.5f,
         [](const Patch& b, const Patch& a) {
             // The expectation includes the lower limit of -0.95, because the step of -0.7 may
             // pass it from the starting stretch.
             EXPECT_FLOAT_EQ(a.add.stretch, std::max(b.add.stretch - 0.7f, -0.95f));
             EXPECT_FLOAT_EQ(a.add.shimmer, 0.0f);
         }},
        {"wild subtractive", Architecture::Subtractive, PerceptualForce::Wild, 1.0f,
         [](const Patch& b, const Patch& a) {
             EXPECT_FLOAT_EQ(a.filter.drive, b.filter.drive + 0.38f);
             EXPECT_FLOAT_EQ(a.osc.drift_cents, b.osc.drift_cents + 7.0f);
         }},
        {"wide", Architecture::Fm, PerceptualForce::Wide, 0.5f,
         [](const Patch& b, const Patch& a) {
             // Width ends at its upper limit, so the value is absolute, while detune still moves
             // by a plain step. Voices go from the fixture's 2 to 3.
             EXPECT_FLOAT_EQ(a.unison.width, 1.0f);
             EXPECT_FLOAT_EQ(a.unison.detune, b.unison.detune + 4.0f);
             EXPECT_EQ(a.unison.voices, 3u);
         }},
        {"deep", Architecture::Additive, PerceptualForce::Deep, 0.5f,
         [](const Patch& b, const Patch& a) {
             // Mixes move by addition but the decay by octaves: 1.2 octaves per unit, so half a
             // push multiplies it by 2^0.6, about 1.52.
             EXPECT_FLOAT_EQ(a.fx.reverb_mix, b.fx.reverb_mix + 0.21f);
             EXPECT_FLOAT_EQ(a.fx.reverb_decay, b.fx.reverb_decay * std::exp2(0.6f));
             EXPECT_FLOAT_EQ(a.fx.delay_mix, b.fx.delay_mix + 0.06f);
         }},
        {"dry", Architecture::Subtractive, PerceptualForce::Dry, 1.0f,
         [](const Patch& b, const Patch& a) {
             // A full Dry push takes 0.42 from the fixture's reverb mix of 0.3, so it stops at 0.
             // The delay mix has room for its whole step, from 0.2 to 0.08.
             EXPECT_FLOAT_EQ(a.fx.reverb_mix, 0.0f);
             EXPECT_FLOAT_EQ(a.fx.reverb_decay, b.fx.reverb_decay * std::exp2(-1.2f));
             EXPECT_FLOAT_EQ(a.fx.delay_mix, b.fx.delay_mix - 0.12f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = SanitisedWith(c.architecture);
        c.expect(*before, *Gestured(*before, c.force, c.amount));
    }
}

TEST(FieldGesture, AmountsBeyondOneActAsOne)
{
    for (Architecture architecture : kArchitectures) {
        const auto p = SanitisedWith(architecture);
        for (int f = 0; f < kPerceptualForceCount; ++f) {
            // Comparing whole field images also catches a limit that is missing for just one of
            // the fields a force moves.
            EXPECT_TRUE(FieldImage(*Gestured(*p, Force(f), 3.0f)) == FieldImage(*Gestured(*p, Force(f), 1.0f)))
                << "force " << f << " architecture " << static_cast<int>(architecture);
            EXPECT_TRUE(FieldImage(*Gestured(*p, Force(f), -3.0f)) == FieldImage(*Gestured(*p, Force(f), -1.0f)))
                << "force " << f << " architecture " << static_cast<int>(architecture);
            EXPECT_TRUE(FieldImage(*Gestured(*p, Force(f), std::numeric_limits<float>::quiet_NaN())) ==
                        FieldImage(*Gestured(*p, Force(f), 0.0f)))
                << "an amount that is not a number counts as 0";
        }
    }
}

TEST(FieldGesture, WideNeverLowersUnison)
{
    for (std::uint32_t voices : {1u, 2u, 3u, 5u, 8u}) {
        auto p = SanitisedWith(Architecture::Subtractive);
        p->unison.voices = voices;
        // Neither a negative Wide, nor its opposite Focused, nor a zero push may change the count.
        EXPECT_EQ(Gestured(*p, PerceptualForce::Wide, -1.0f)->unison.voices, voices);
        EXPECT_EQ(Gestured(*p, PerceptualForce::Focused, 0.7f)->unison.voices, voices);
        EXPECT_EQ(Gestured(*p, PerceptualForce::Wide, 0.0f)->unison.voices, voices);
        // A small positive push raises the count to at least 3: 1 and 2 become 3, while 5 and 8
        // stay.
        EXPECT_EQ(Gestured(*p, PerceptualForce::Wide, 0.2f)->unison.voices, std::max(voices, 3u));
    }
}

TEST(FieldGesture, BrightMovesOnlyTheFilterOfFilteredSounds)
{
    // Retired is included, so it must take the filter branch like the other two.
    for (Architecture architecture : {Architecture::Subtractive, Architecture::Hybrid, Architecture::Retired}) {
        const auto p = SanitisedWith(architecture);
        auto bright = Gestured(*p, PerceptualForce::Bright, 0.3f);
        EXPECT_GT(bright->filter.cutoff, p->filter.cutoff);
        // Puts back the one field allowed to change, so the image comparison proves that nothing
        // else moved.
        bright->filter.cutoff = p->filter.cutoff;
        EXPECT_TRUE(FieldImage(*bright) == FieldImage(*p)) << static_cast<int>(architecture);
    }
    const auto fm = SanitisedWith(Architecture::Fm);
    for (float amount : {-1.0f, 0.4f, 1.0f})
        EXPECT_EQ(Gestured(*fm, PerceptualForce::Bright, amount)->filter.cutoff, fm->filter.cutoff);
}

TEST(FieldGesture, CleanIsWildMirroredWithLessSaturation)
{
    for (Architecture architecture : kArchitectures) {
        const auto p = SanitisedWith(architecture);
        for (float a : {-1.0f, -0.3f, 0.25f, 0.8f, 1.0f, 2.5f}) {
            auto clean = Gestured(*p, PerceptualForce::Clean, a);
            auto wild = Gestured(*p, PerceptualForce::Wild, -a);
            // Repeats the gesture's own limit, since the saturation term is worked out here: 2.5
            // must take off 0.25, not 0.625.
            const float v = std::clamp(a, -1.0f, 1.0f);
            EXPECT_FLOAT_EQ(clean->fx.saturation, std::clamp(wild->fx.saturation - 0.25f * v, 0.0f, 1.0f));
            // Saturation is the one permitted difference, so it is evened out before the full
            // comparison.
            wild->fx.saturation = clean->fx.saturation;
            EXPECT_TRUE(FieldImage(*clean) == FieldImage(*wild))
                << "a " << a << " architecture " << static_cast<int>(architecture);
        }
    }
}

TEST(FieldGesture, RangesHoldUnderRepeatedPushes)
{
    auto additive = SanitisedWith(Architecture::Additive);
    auto subtractive = SanitisedWith(Architecture::Subtractive);
    // The downward pass continues from the patches left at their upper ends, so it has to cross
    // the full range.
    for (float amount : {1.0f, -1.0f}) {
        // Twelve full pushes are more than enough: the cutoff could move 30 octaves, while 20 to
        // 24000 Hz spans a little over 10.
        for (int i = 0; i < 12; ++i) {
            ApplyFieldGesture(*additive, PerceptualForce::Bright, amount);
            ApplyFieldGesture(*subtractive, PerceptualForce::Bright, amount);
            ApplyFieldGesture(*subtractive, PerceptualForce::Deep, amount);
        }
        // Exact equality is right here because the values sit on their limits.
        EXPECT_EQ(additive->add.partials, amount > 0 ? 48u : 1u);
        EXPECT_EQ(subtractive->filter.cutoff, amount > 0 ? 24000.0f : 20.0f);
        EXPECT_EQ(subtractive->fx.reverb_decay, amount > 0 ? 30.0f : 0.1f);
    }
}

TEST(FieldGesture, UnknownForceOnlySanitises)
{
    auto p = std::make_unique<Patch>();
    // Far above the 24000 limit, so a gesture that returned early without sanitising would fail.
    p->filter.cutoff = 90000.0f;
    auto expected = std::make_unique<Patch>(*p);
    SanitizePatch(*expected);
    ApplyFieldGesture(*p, Force(8), 1.0f);
    EXPECT_TRUE(FieldImage(*p) == FieldImage(*expected));
}
