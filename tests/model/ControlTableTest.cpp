/*
 * Pins down the control table: which ids exist, their ranges, texts and defaults, and how values
 * map to knob positions between 0 and 1. Ids index the table directly, with retired ones left as
 * gaps, so the loops look up each id and skip those without a descriptor. Later tests cover the
 * surfaces, which are lists of controls that may carry their own labels, and the rules for macro
 * targets. Expected values are written out by hand so that an accidental table edit shows up.
 */
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/Patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace kestrune::dsp;

namespace {
// These 36 ids and the 190 live ones counted below make up the 226 slots of the table. Retiring or
// adding a control means changing both the set and the count.
const std::set<int> kRetired = {63, 64, 65, 66, 67, 68, 72, 76, 80, 84, 118, 119, 120, 121, 122, 123, 124, 125,
                                126, 127, 128, 132, 136, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
                                192, 193};
// Controls whose double-click default differs from the default patch: the
// layer shape pages start from the classic ADSR values, the patch from a neutral envelope.
const std::set<int> kDifferentDoubleClickDefault = {85, 86, 87, 88, 89, 96, 97, 98, 99, 100,
                                                    107, 108, 109, 110, 111, 208, 209, 210, 211, 212};
} // namespace

TEST(ControlTable, LiveAndRetiredIds)
{
    int live = 0;
    for (int id = 0; id < kControlCount; ++id) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        EXPECT_EQ(d == nullptr, kRetired.count(id) == 1) << id;
        EXPECT_EQ(IsRetiredControl(static_cast<ControlId>(id)), kRetired.count(id) == 1) << id;
        if (d != nullptr) {
            ++live;
            EXPECT_EQ(d->id, id);
        }
    }
    EXPECT_EQ(live, 190);
    EXPECT_EQ(FindControlDescriptor(kNoControl), nullptr);
    EXPECT_EQ(FindControlDescriptor(65535), nullptr);
    // Retired means a gap inside the table. Ids beyond its end have no descriptor either, yet do
    // not count as retired.
    EXPECT_FALSE(IsRetiredControl(kNoControl));
    EXPECT_FALSE(IsRetiredControl(1000));
}

TEST(ControlTable, DescriptorInvariants)
{
    const Patch defaults;
    for (int id = 0; id < kControlCount; ++id) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        if (d == nullptr)
            continue;
        EXPECT_LT(d->min, d->max) << id;
        EXPECT_GE(d->defaultValue, d->min) << id;
        EXPECT_LE(d->defaultValue, d->max) << id;
        // These scales interpolate by the ratio max / min, so a minimum of zero or less would
        // break the conversion.
        if (d->scale == ControlScale::Exponential || d->scale == ControlScale::Ratio) {
            EXPECT_GT(d->min, 0.0f) << id;
        }
        EXPECT_EQ(d->modulatable, !IsMacroControl(id)) << id;
        EXPECT_NE(d->name[0], '\0') << id;
        const float inPatch = GetControlValue(defaults, static_cast<ControlId>(id));
        // The exception list is checked both ways: a listed control whose two defaults come to
        // agree fails as well, so the list cannot go stale.
        if (kDifferentDoubleClickDefault.count(id)) {
            EXPECT_NE(inPatch, d->defaultValue) << id;
        } else {
            EXPECT_EQ(inPatch, d->defaultValue) << id;
        }
    }
}

TEST(ControlTable, TextsAreByteExact)
{
    struct Row { int id; const char* name; const char* section; const char* unit; float drag; };
    // The arrow is spelled as its three UTF-8 bytes. In the first row the literal has to be split
    // after \x92, because a hex escape takes in every hex digit that follows and would swallow the
    // F of FILTER. In the other rows a space ends the escape.
    const Row rows[] = {
        {13, "ENV\xE2\x86\x92" "FILTER", "FILTER", "", 1.0f},
        {46, "2 \xE2\x86\x92 1", "FM MATRIX", "", 1.0f},
        {129, "SUB \xE2\x86\x92 DELAY", "DELAY SEND", "", 1.0f},
        {8, "DRIFT", "OSC", " ct", 1.0f},
        {9, "CUTOFF", "FILTER", " Hz", 1.0f},
        {18, "OP1 RATIO", "OPERATORS", "x", 0.58f},
        {154, "LFO 1 RATE", "MODULATION", " Hz", 0.62f},
        {157, "LFO 2 DEPTH", "MODULATION", "", 0.9f},
        {159, "OSC 1 TUNE", "CLASSIC", " st", 1.0f},
        {185, "BRIGHT", "WHOLE SOUND / FILTER", " Hz", 1.0f},
        {60, "ODD / EVEN", "HARMONICS", "", 1.0f},
        {224, "FILTER TYPE", "WAVETABLE", "", 1.0f},
    };
    for (const Row& r : rows) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(r.id));
        // ASSERT rather than EXPECT, because a null descriptor would be dereferenced on the next
        // line.
        ASSERT_NE(d, nullptr) << r.id;
        EXPECT_STREQ(d->name, r.name) << r.id;
        EXPECT_STREQ(d->section, r.section) << r.id;
        EXPECT_STREQ(d->unit, r.unit) << r.id;
        EXPECT_FLOAT_EQ(d->dragScale, r.drag) << r.id;
    }
}

TEST(ControlTable, Conversions)
{
    struct Case { int id; float position; float value; float tolerance; };
    // A tolerance of 0 demands an exact result. The -3 and 7 rows show positions being clamped to
    // 0..1 before conversion, and ids without a descriptor give 0.
    const Case toValue[] = {
        {9, 0.5f, 20.0f * std::sqrt(1200.0f), 0.01f}, // about 692.8 Hz
        {12, 0.5f, 0.5f, 0.0f},
        {12, -3.0f, -1.0f, 0.0f},
        {12, 7.0f, 2.0f, 0.0f},
        {58, 0.5f, 25.0f, 0.0f},  // 24.5 before stepping, halves away from zero
        {18, 0.5f, std::sqrt(2.0f), 1e-5f}, // ratio 0.0625..32 maps exponentially: 0.0625 * 512^0.5
        {137, 1.0f, 8.0f, 0.0f},
        {63, 0.5f, 0.0f, 0.0f},
        {226, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : toValue)
        EXPECT_NEAR(NormalizedToValue(static_cast<ControlId>(c.id), c.position), c.value, c.tolerance) << c.id;

    // Here value is the input and position the expected result, the reverse of the table above.
    const Case toNormalized[] = {
        {9, 0.5f, 692.8f, 1e-4f},
        {9, 0.0f, 5.0f, 0.0f},     // below the minimum
        {9, 1.0f, 1e9f, 0.0f},     // above the maximum
        {12, 0.5f, 0.5f, 1e-6f},
        {118, 0.0f, 0.5f, 0.0f},
        {226, 0.0f, 3.0f, 0.0f},
    };
    for (const Case& c : toNormalized)
        EXPECT_NEAR(ValueToNormalized(static_cast<ControlId>(c.id), c.value), c.position, c.tolerance) << c.id;

    // The two conversions invert each other within the range of every continuous control.
    for (int id = 0; id < kControlCount; ++id) {
        // Stepped controls are left out because rounding loses the position: PARTIALS at 0.5
        // becomes 25, which maps back to 24 / 47, about 0.51.
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        if (d == nullptr || d->scale == ControlScale::Stepped)
            continue;
        for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
            EXPECT_NEAR(ValueToNormalized(d->id, NormalizedToValue(d->id, t)), t, 1e-4f) << id;
    }
}

TEST(ControlTable, LevelControlsAndSurfaceLookups)
{
    for (int id = 0; id <= 230; ++id) {
        // The range 69 to 76 includes the retired ids 72 and 76, so being a level control does not
        // imply having a descriptor. The loop runs past the table's last id, 225, to check that
        // ids beyond it are refused.
        const bool expected = id == 0 || (id >= 69 && id <= 76) || id == 158 || id == 161 || id == 204 || id == 205;
        EXPECT_EQ(IsLevelControl(static_cast<ControlId>(id)), expected) << id;
    }
    EXPECT_EQ(ShapeSurfaceFor(0), 12);
    EXPECT_EQ(ShapeSurfaceFor(1), 13);
    EXPECT_EQ(ShapeSurfaceFor(2), 14);
    EXPECT_EQ(ShapeSurfaceFor(3), 15);
    // Inputs without a surface of their own fall back to 12; the engine lookup below falls back to
    // 0.
    EXPECT_EQ(ShapeSurfaceFor(4), 12);
    EXPECT_EQ(ShapeSurfaceFor(200), 12);
    const int engine[] = {0, 1, 7, 8, 9};
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(EngineSurfaceFor(static_cast<Architecture>(a)), engine[a]);
    EXPECT_EQ(EngineSurfaceFor(static_cast<Architecture>(9)), 0);
}

TEST(ControlTable, Surfaces)
{
    // Indexed by surface number. Surfaces 8 and 15 are valid but hold no controls, while 24 is the
    // first number past the end.
    const std::size_t sizes[kControlSurfaceCount] = {12, 12, 7, 7, 7, 7, 12, 12, 0, 11, 9, 9,
                                                     12, 12, 12, 0, 8, 8, 26, 4, 7, 6, 13, 12};
    for (int s = 0; s < kControlSurfaceCount; ++s)
        EXPECT_EQ(ControlsOfSurface(static_cast<ControlSurface>(s)).size(), sizes[s]) << s;
    EXPECT_TRUE(ControlsOfSurface(24).empty());
    EXPECT_TRUE(ControlsOfSurface(255).empty());

    const auto effects = ControlsOfSurface(18);
    // Surface 18 opens with the eight macro controls, ids 177 to 184, in order.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(effects[static_cast<std::size_t>(i)].id, 177 + i);
    EXPECT_STREQ(ControlSurfaceTitle(18), "EFFECTS / SPACE");
    EXPECT_STREQ(ControlSurfaceTitle(8), "");

    // Relabelled entries keep the table's range, default and scale.
    const auto op1 = ControlsOfSurface(2);
    EXPECT_EQ(op1[0].id, 18);
    EXPECT_STREQ(op1[0].name, "RATIO");
    EXPECT_STREQ(op1[0].section, "OP1");
    EXPECT_EQ(op1[0].max, 32.0f);
    EXPECT_EQ(op1[0].scale, ControlScale::Ratio);
    EXPECT_FLOAT_EQ(op1[0].dragScale, 0.58f);
    EXPECT_STREQ(effects[14].name, "OVERDRIVE");
    EXPECT_STREQ(effects[14].section, "COLOR");
    const auto wavetableShape = ControlsOfSurface(23);
    EXPECT_STREQ(wavetableShape[0].name, "LEVEL");
    EXPECT_STREQ(wavetableShape[0].section, "ENGINE");
    EXPECT_STREQ(ControlsOfSurface(20)[1].name, "OSC 1 TUNE");
}

TEST(ControlTable, MacroTargetable)
{
    // 177 and 184 are the first and last macro controls and 185 is the ordinary control after
    // them, so both edges of the excluded range are covered. Without that exclusion macros could
    // drive each other.
    EXPECT_TRUE(IsMacroTargetable(9));
    EXPECT_FALSE(IsMacroTargetable(177));
    EXPECT_FALSE(IsMacroTargetable(184));
    EXPECT_TRUE(IsMacroTargetable(185));
    EXPECT_FALSE(IsMacroTargetable(63));
    EXPECT_FALSE(IsMacroTargetable(kNoControl));
}

TEST(ExpressionTextHashTest, MatchesAnIndependentFnv1a)
{
    const std::string text = "rampUp(1,2s)";
    // The start value has to match the hasher's own, and empty text returns it untouched. Each
    // byte is XORed in before the multiplication, which wraps modulo 2^64. Reading the text as
    // unsigned char keeps bytes above 127 from being sign-extended.
    std::uint64_t expected = 0x14650fb0739d0383ULL;
    for (unsigned char c : text) {
        expected = (expected ^ c) * 1099511628211ULL;
    }
    EXPECT_EQ(ExpressionTextHash(text.data(), text.size()), expected);
    EXPECT_EQ(ExpressionTextHash("", 0), 0x14650fb0739d0383ULL);
}
