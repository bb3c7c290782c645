/*
 * Reads and writes Patch settings through numeric control ids as plain floats, and checks that a
 * write through one id leaves the readings of the others alone. The write tests look at the result
 * both through GetControlValue and in the struct fields, so a setter and getter that are wrong in
 * the same way still fail. Flags, counts and enums share the float interface, which is why
 * rounding, clamping and packing are pinned as well. Section names and column layout are checked
 * last.
 */
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/Patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kestrune::dsp;

namespace {
Patch ZeroPaddedDefault()
{
    // memcmp sees padding too, so the patch is built over zeroed bytes. Later calls reuse the
    // static buffer, hence the return by value.
    alignas(Patch) static unsigned char storage[sizeof(Patch)];
    std::memset(storage, 0, sizeof storage);
    return *new (storage) Patch();
}

// An in-range value different from the current one.
float OtherValue(const ControlDescriptor& d, float current)
{
    float v = d.min + (d.max - d.min) * 0.37f;
    if (d.scale == ControlScale::Stepped)
        v = std::round(v);
    // PARTIALS needs this: 1 + 47 * 0.37 = 18.39 rounds to 18, its default, so the result becomes
    // the maximum, 48. Writing the current value would prove nothing.
    if (v == current)
        v = d.scale == ControlScale::Stepped ? (current == d.max ? d.min : d.max) : d.min + (d.max - d.min) * 0.61f;
    return v;
}
} // namespace

TEST(ControlAccess, EveryLiveControlBindsItsOwnField)
{
    const Patch base = ZeroPaddedDefault();
    for (int id = 0; id < kControlCount; ++id) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        if (d == nullptr)
            continue;
        Patch p = base;
        const float before = GetControlValue(p, d->id);
        const float written = OtherValue(*d, before);
        SetControlValue(p, d->id, written);
        EXPECT_EQ(GetControlValue(p, d->id), written) << id;
        // Two ids bound to one field would pass the read-back above; the readings of the other ids
        // expose them.
        for (int other = 0; other < kControlCount; ++other) {
            if (other != id) {
                EXPECT_EQ(GetControlValue(p, static_cast<ControlId>(other)),
                          GetControlValue(base, static_cast<ControlId>(other)))
                    << "writing " << id << " moved " << other;
            }
        }
        // Undoing the write must restore every byte, which also catches a write that strayed into
        // a field no control reads.
        SetControlValue(p, d->id, before);
        EXPECT_EQ(std::memcmp(&p, &base, sizeof(Patch)), 0) << id;
    }
}

TEST(ControlAccess, RetiredAndOutOfRangeIdsAreInert)
{
    const Patch base = ZeroPaddedDefault();
    for (int id : {63, 118, 175, 193, 226, 65535}) {
        Patch p = base;
        SetControlValue(p, static_cast<ControlId>(id), 0.77f);
        EXPECT_EQ(GetControlValue(p, static_cast<ControlId>(id)), 0.0f) << id;
        EXPECT_EQ(std::memcmp(&p, &base, sizeof(Patch)), 0) << id;
    }
}

TEST(ControlAccess, DefaultPatchReadings)
{
    const Patch p;
    struct Case { int id; float value; };
    for (Case c : {Case{9, 5200}, {58, 18}, {137, 1}, {198, 1}, {199, 0}, {200, 0}, {201, 0}, {223, 1},
                   {202, 0}, {224, 1}, {177, 0}, {185, 24000}, {0, 0.24f}})
        EXPECT_EQ(GetControlValue(p, static_cast<ControlId>(c.id)), c.value) << c.id;
}

TEST(ControlAccess, EncodedWrites)
{
    Patch p;
    // One float packs three fields: 0 is off, 1 multimode low pass, 4 notch and 5 the ladder low
    // pass.
    SetControlValue(p, 224, 5);
    EXPECT_TRUE(p.mix.engine[4].filter_enabled);
    EXPECT_EQ(p.mix.engine[4].filter_model, FilterModel::Ladder);
    EXPECT_EQ(p.mix.engine[4].filter_mode, FilterMode::LowPass);
    EXPECT_EQ(GetControlValue(p, 224), 5.0f);
    SetControlValue(p, 224, 4);
    EXPECT_EQ(p.mix.engine[4].filter_mode, FilterMode::Notch);
    EXPECT_EQ(GetControlValue(p, 224), 4.0f);
    SetControlValue(p, 224, 0);
    EXPECT_FALSE(p.mix.engine[4].filter_enabled);
    EXPECT_EQ(p.mix.engine[4].filter_model, FilterModel::Multimode);
    EXPECT_EQ(p.mix.engine[4].filter_mode, FilterMode::LowPass);
    EXPECT_EQ(GetControlValue(p, 224), 0.0f);
    p.mix.engine[4].filter_enabled = true;
    p.mix.engine[4].filter_mode = static_cast<FilterMode>(7); // damaged mode counts as low pass
    EXPECT_EQ(GetControlValue(p, 224), 1.0f);

    // The table index drops its fraction and stops at 0, while the counts below round to the
    // nearest whole number.
    SetControlValue(p, 202, 11.7f);
    EXPECT_EQ(p.wavetable.table, 11);
    SetControlValue(p, 202, -3);
    EXPECT_EQ(p.wavetable.table, 0);
    SetControlValue(p, 58, 24.5f);
    EXPECT_EQ(p.add.partials, 25u);
    SetControlValue(p, 137, 2.49f);
    EXPECT_EQ(p.unison.voices, 2u);
    SetControlValue(p, 198, 0.5f);
    EXPECT_TRUE(p.fm.output[0]);
    SetControlValue(p, 198, 0.4999f);
    EXPECT_FALSE(p.fm.output[0]);
    // This engine is enabled by default, so NaN has to clear the flag, not merely be ignored.
    SetControlValue(p, 223, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(p.mix.engine[4].enabled);
    SetControlValue(p, 179, -0.5f);
    EXPECT_EQ(p.macro[2].amount, -0.5f);
    SetControlValue(p, 50, 7);
    EXPECT_EQ(p.fm.matrix[6], 7.0f);
    SetControlValue(p, 214, 0.5f);
    EXPECT_EQ(p.mix.engine[4].filter_env.attack, 0.5f);
    SetControlValue(p, 117, -0.25f);
    EXPECT_EQ(p.mix.engine[2].filter_amount, -0.25f);
}

TEST(ControlAccess, SectionNames)
{
    struct Case { int id; const char* section; };
    // This is not the descriptor's section: id 8 is VOICE here but OSC in the table. Retired ids
    // 72 and 76 and the out-of-range 226 still get a name.
    for (Case c : {Case{72, "WHOLE SOUND"}, {76, "WHOLE SOUND"}, {130, "FM"}, {188, "FM"}, {205, "WAVETABLE"},
                   {141, "WHOLE SOUND"}, {176, "WHOLE SOUND"}, {85, "SUBTRACTIVE"}, {117, "ADDITIVE"},
                   {71, "ADDITIVE"}, {135, "ADDITIVE"}, {2, "SUBTRACTIVE"}, {164, "SUBTRACTIVE"}, {57, "FM"},
                   {201, "FM"}, {62, "ADDITIVE"}, {155, "MODULATION"}, {150, "FX"}, {8, "VOICE"}, {140, "VOICE"},
                   {0, "WHOLE SOUND"}, {226, "WHOLE SOUND"}})
        EXPECT_STREQ(ControlSectionName(static_cast<ControlId>(c.id)), c.section) << c.id;
}

TEST(ControlAccess, MacroSectionFollowsItsTargets)
{
    Patch p;
    p.macro[0].target[0].control = 9;
    p.macro[0].target[4].control = 59;
    EXPECT_STREQ(ControlSectionNameInPatch(p, 177), "WHOLE SOUND");
    // Slot 0 is left unset, so an empty slot must not end the scan of the targets.
    p.macro[1].target[1].control = 59;
    p.macro[1].target[2].control = 178; // macro controls are skipped
    p.macro[1].target[3].control = 60;
    EXPECT_STREQ(ControlSectionNameInPatch(p, 178), "ADDITIVE");
    EXPECT_STREQ(ControlSectionNameInPatch(p, 179), "WHOLE SOUND");
    EXPECT_STREQ(ControlSectionNameInPatch(p, 59), "ADDITIVE");
}

TEST(ControlAccess, SplitIntoColumns)
{
    // 100 / 3 leaves 1 over, and the last column takes it so that the widths still add up to 100.
    const auto three = SplitIntoColumns(100, 20, 3);
    ASSERT_EQ(three.size(), 3u);
    const int xs[] = {0, 33, 66};
    const int ws[] = {33, 33, 34};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three[i].x, xs[i]);
        EXPECT_EQ(three[i].w, ws[i]);
        EXPECT_EQ(three[i].y, 0);
        EXPECT_EQ(three[i].h, 20);
    }
    for (const ColumnRect& r : SplitIntoColumns(100, -5, 2))
        EXPECT_EQ(r.h, 0);
    EXPECT_TRUE(SplitIntoColumns(100, 10, 0).empty());
    EXPECT_TRUE(SplitIntoColumns(100, 10, -2).empty());
    // A negative width counts as zero: the last column ends at 0, not at -40.
    const auto negative = SplitIntoColumns(-40, 10, 2);
    EXPECT_EQ(negative[1].x + negative[1].w, 0);
}
