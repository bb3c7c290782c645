/*
 * Pins down how a patch's relative macros are built, applied and repaired. The first tests go
 * through AddMacroTarget and CreateRelativeMacro and check that a refused creation writes nothing.
 * The next ones fill slots directly with SetMacro, then compare the value ApplyMacroOffsets
 * returns for one control, or the fields ApplyRelativeMacros changes in the patch itself. The last
 * test damages a patch by hand and checks what SanitizeRelativeMacros leaves. No state passes
 * between tests, and some expected numbers rest on the defaults of Patch.
 */
#include "model/ControlAccess.h"
#include "model/RelativeMacros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kestrune::dsp;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A present macro at `amount` moving the given targets.
void SetMacro(Patch& p, int slot, float amount, std::initializer_list<MacroTarget> targets)
{
    RelativeMacro& m = p.macro[slot];
    // The slot is reset first so that no target from an earlier use lingers. The copy below has no
    // bounds check, so a caller must pass at most kMacroTargetCount targets.
    m = RelativeMacro{};
    m.present = true;
    m.amount = amount;
    int i = 0;
    for (const MacroTarget& t : targets)
        m.target[i++] = t;
}

} // namespace

TEST(RelativeMacros, AddTargetUsesTheDefaultRuleAndRefusesWhatItCannotHold)
{
    RelativeMacro m;
    EXPECT_TRUE(AddMacroTarget(m, 9)); // cutoff: exponential, positive range
    EXPECT_EQ(m.target[0].mode, RelativeMode::Exponential);
    EXPECT_EQ(m.target[0].depth, 3.0f);
    EXPECT_TRUE(AddMacroTarget(m, 18)); // operator ratio: exponential ratio
    EXPECT_EQ(m.target[1].mode, RelativeMode::Exponential);
    EXPECT_TRUE(AddMacroTarget(m, 10)); // resonance: linear
    EXPECT_EQ(m.target[2].mode, RelativeMode::Additive);
    EXPECT_EQ(m.target[2].depth, 0.5f);
    // A repeat counts as success but takes no slot, so true means "the macro now holds this
    // control", not "a target was added".
    EXPECT_TRUE(AddMacroTarget(m, 9)) << "already a target";
    EXPECT_EQ(m.target[3].control, kNoControl);
    EXPECT_FALSE(AddMacroTarget(m, 180)) << "a macro control";
    EXPECT_FALSE(AddMacroTarget(m, 72)) << "a retired control";
    EXPECT_FALSE(AddMacroTarget(m, kNoControl));

    m.target[1].control = kNoControl; // a gap is filled first
    EXPECT_TRUE(AddMacroTarget(m, 2));
    EXPECT_EQ(m.target[1].control, 2);

    // Every slot is taken by ids 0 up to kMacroTargetCount - 1. Control 140 finds no room and
    // fails, while 31 succeeds because it is already held, so the search for a repeat must not
    // depend on a free slot.
    RelativeMacro full;
    for (int i = 0; i < kMacroTargetCount; ++i)
        full.target[i].control = static_cast<ControlId>(i);
    EXPECT_FALSE(AddMacroTarget(full, 140));
    EXPECT_TRUE(AddMacroTarget(full, 31));
}

TEST(RelativeMacros, CreateFillsTheFirstFreeSlot)
{
    Patch p;
    // The present flag alone marks slot 0 as used, though it has no targets, so the new macro
    // lands in slot 1.
    p.macro[0].present = true;
    const std::vector<ControlId> ids = {9, 10, 9, 58};
    EXPECT_EQ(CreateRelativeMacro(p, ids, "WOBBLE"), 1);
    const RelativeMacro& m = p.macro[1];
    EXPECT_TRUE(m.present);
    EXPECT_STREQ(m.name, "WOBBLE");
    EXPECT_EQ(m.amount, 0.0f);
    EXPECT_EQ(m.target[0].control, 9);
    EXPECT_EQ(m.target[1].control, 10);
    EXPECT_EQ(m.target[2].control, 58) << "the repeated control gives one target";
    EXPECT_EQ(m.target[3].control, kNoControl);
}

TEST(RelativeMacros, CreateRefusesAndLeavesThePatchUnchanged)
{
    std::vector<ControlId> tooMany;
    for (int i = 0; i < 33; ++i)
        tooMany.push_back(static_cast<ControlId>(i));
    // Control 9 is valid and comes first in both mixed lists. A version that wrote targets while
    // still checking ids would leave 9 behind and fail the byte comparison, so the whole list has
    // to be checked before anything is stored.
    std::vector<ControlId> withMacro = {9, 177};
    std::vector<ControlId> withRetired = {9, 120};
    std::vector<ControlId> none;

    Patch p;
    const Patch before = p;
    for (const std::vector<ControlId>* ids : {&tooMany, &withMacro, &withRetired, &none}) {
        EXPECT_EQ(CreateRelativeMacro(p, *ids, "X"), -1);
        EXPECT_EQ(std::memcmp(&p.macro, &before.macro, sizeof p.macro), 0);
    }
    // With every slot present the id is fine but there is nowhere to put it. The last check shows
    // that slot 0 was not overwritten instead.
    for (RelativeMacro& m : p.macro)
        m.present = true;
    const std::vector<ControlId> one = {9};
    EXPECT_EQ(CreateRelativeMacro(p, one, "X"), -1);
    EXPECT_EQ(p.macro[0].target[0].control, kNoControl);
}

TEST(RelativeMacros, LongNamesAreCutOnACharacterBoundary)
{
    struct Case { std::string name; std::size_t storedBytes; };
    const std::string threeByte = "\xE2\x82\xAC"; // the euro sign
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += threeByte; // 60 bytes
    // At most 47 bytes are kept, leaving room for the terminator, and a cut never splits a UTF-8
    // character. Twenty 3-byte characters keep 45 bytes, since a sixteenth character would need
    // 48. With one leading "a" the result is 1 + 45 = 46, as the next character would end at 49.
    const std::vector<Case> cases = {
        {std::string(47, 'a'), 47},
        {std::string(60, 'a'), 47},
        {twenty, 45},                          // 15 whole characters
        {"ab" + twenty, 47},                   // 2 + 15 x 3 = 47 ends on a boundary
        {"a" + twenty, 46},                    // 1 + 15 x 3
        {"", 0},
    };
    const std::vector<ControlId> ids = {9};
    for (const Case& c : cases) {
        Patch p;
        ASSERT_EQ(CreateRelativeMacro(p, ids, c.name), 0);
        EXPECT_EQ(std::strlen(p.macro[0].name), c.storedBytes) << c.name.size();
        EXPECT_EQ(std::string(p.macro[0].name), c.name.substr(0, c.storedBytes));
        // The whole tail must be zero, not just the first byte after the name, so no piece of a
        // cut character stays in the buffer.
        for (std::size_t i = c.storedBytes; i < kMacroNameBytes; ++i)
            EXPECT_EQ(p.macro[0].name[i], '\0');
    }
}

TEST(RelativeMacros, OffsetsPerModeClampAndRound)
{
    struct Case {
        const char* what;
        int id;
        float base;
        std::vector<std::pair<float, MacroTarget>> macros; // amount, target
        float expected;
    };
    // Additive mode adds amount x depth x the control's range. Exponential mode multiplies by 2 to
    // the power amount x depth, so depth 3 gives 2^3 = 8: 5200 x 8 = 41600 stops at 24000, and 100
    // / 8 = 12.5 stops at 20. The clamp follows each macro, not the total: 0.4 + 0.5 = 0.9, then
    // 1.4 is held at 1.0, then 1.0 - 0.5 = 0.5. Clamping only the sum would give 0.9.
    const std::vector<Case> cases = {
        {"amount 0 changes nothing", 10, 0.2f, {{0.0f, {10, RelativeMode::Additive, 0.5f}}}, 0.2f},
        {"additive raises by depth x range", 11, 0.3f, {{1.0f, {11, RelativeMode::Additive, 0.5f}}}, 0.8f},
        {"additive stops at the maximum", 11, 0.7f, {{1.0f, {11, RelativeMode::Additive, 0.5f}}}, 1.0f},
        {"exponential multiplies by 8", 9, 1000.0f, {{1.0f, {9, RelativeMode::Exponential, 3.0f}}}, 8000.0f},
        {"exponential clamps at the maximum", 9, 5200.0f, {{1.0f, {9, RelativeMode::Exponential, 3.0f}}}, 24000.0f},
        {"exponential divides by 8", 9, 800.0f, {{-1.0f, {9, RelativeMode::Exponential, 3.0f}}}, 100.0f},
        {"exponential clamps at the minimum", 9, 100.0f, {{-1.0f, {9, RelativeMode::Exponential, 3.0f}}}, 20.0f},
        {"stepped lands on whole numbers", 58, 18.0f, {{0.3f, {58, RelativeMode::Additive, 0.5f}}}, 25.0f},
        {"two macros saturate in turn", 11, 0.4f,
         {{1.0f, {11, RelativeMode::Additive, 0.5f}}, {1.0f, {11, RelativeMode::Additive, 0.5f}},
          {-1.0f, {11, RelativeMode::Additive, 0.5f}}},
         0.5f},
        {"an amount beyond 1 counts as 1", 11, 0.2f, {{5.0f, {11, RelativeMode::Additive, 0.5f}}}, 0.7f},
        {"a depth beyond 8 counts as 8", 11, 0.0f, {{0.1f, {11, RelativeMode::Additive, 100.0f}}}, 0.8f},
        {"a NaN depth counts as 0", 11, 0.2f, {{1.0f, {11, RelativeMode::Additive, kNaN}}}, 0.2f},
        {"a NaN amount still clamps", 11, 1.7f, {{kNaN, {11, RelativeMode::Additive, 0.5f}}}, 1.0f},
        {"any non-zero mode is additive", 11, 0.2f, {{1.0f, {11, static_cast<RelativeMode>(7), 0.5f}}}, 0.7f},
        {"a macro control is never moved", 177, 0.5f, {{1.0f, {177, RelativeMode::Additive, 0.5f}}}, 0.5f},
        {"a retired control is never moved", 72, 0.5f, {{1.0f, {72, RelativeMode::Additive, 0.5f}}}, 0.5f},
    };
    for (const Case& c : cases) {
        Patch p;
        int slot = 0;
        // Each listed macro gets its own slot in list order, which matters to the saturating case
        // because slots are applied from the lowest up.
        for (const auto& [amount, target] : c.macros)
            SetMacro(p, slot++, amount, {target});
        EXPECT_FLOAT_EQ(ApplyMacroOffsets(p, static_cast<ControlId>(c.id), c.base), c.expected) << c.what;
    }

    // The amount and target would move control 11 to 0.7, but an absent macro is ignored. The
    // exact comparison shows that the base comes back untouched.
    Patch absent;
    SetMacro(absent, 0, 1.0f, {{11, RelativeMode::Additive, 0.5f}});
    absent.macro[0].present = false;
    EXPECT_EQ(ApplyMacroOffsets(absent, 11, 0.2f), 0.2f);

    Patch twice; // the same control twice in one macro: only the first slot acts
    // Only the 0.1 depth counts, so 0.2 becomes 0.3. Adding both targets would give 0.8.
    SetMacro(twice, 0, 1.0f, {{11, RelativeMode::Additive, 0.1f}, {11, RelativeMode::Additive, 0.5f}});
    EXPECT_FLOAT_EQ(ApplyMacroOffsets(twice, 11, 0.2f), 0.3f);
}

TEST(RelativeMacros, ApplyWritesEachTargetOnce)
{
    Patch p;
    // Control 11 is a target of macros 0 and 1, but the chain through all macros must run once for
    // it. Running it again at the second mention would start from 0.6, reach 1.0 at the clamp and
    // end at 0.9.
    SetMacro(p, 0, 1.0f, {{11, RelativeMode::Additive, 0.5f}, {72, RelativeMode::Additive, 0.5f},
                          {178, RelativeMode::Additive, 0.5f}});
    SetMacro(p, 1, -0.5f, {{11, RelativeMode::Additive, 0.2f}, {9, RelativeMode::Exponential, 2.0f}});
    SetMacro(p, 2, 0.0f, {{10, RelativeMode::Additive, 0.5f}});
    p.filter.drive = 0.2f;
    ApplyRelativeMacros(p);
    EXPECT_FLOAT_EQ(p.filter.drive, 0.6f); // 0.2 + 0.5, then - 0.1
    // Amount -0.5 x depth 2 is one octave down, so the cutoff is half of its default 5200.
    EXPECT_FLOAT_EQ(p.filter.cutoff, 2600.0f);
    EXPECT_EQ(p.filter.resonance, 0.18f);
    EXPECT_EQ(p.macro[1].amount, -0.5f) << "a macro control targeted by another macro is not moved";
}

TEST(RelativeMacros, SanitiseRepairsEveryMacro)
{
    Patch p;
    RelativeMacro& m = p.macro[3]; // not present: repaired all the same
    std::memset(m.name, 'n', sizeof m.name);
    m.amount = kNaN;
    m.target[0] = {9, static_cast<RelativeMode>(5), kNaN};
    // Of two targets with the same control the lower slot survives, even though slot 0 here needs
    // its own mode and depth repaired.
    m.target[1] = {9, RelativeMode::Additive, 0.3f}; // a repeat
    m.target[2] = {180, RelativeMode::Exponential, 1.0f};
    m.target[3] = {72, RelativeMode::Exponential, 1.0f};
    m.target[4] = {700, RelativeMode::Exponential, 1.0f};
    m.target[6] = {10, RelativeMode::Exponential, -20.0f};
    p.macro[4].amount = 3.0f;

    SanitizeRelativeMacros(p);
    EXPECT_EQ(m.name[kMacroNameBytes - 1], '\0');
    EXPECT_EQ(m.name[kMacroNameBytes - 2], 'n');
    EXPECT_EQ(m.amount, 0.0f);
    EXPECT_FALSE(m.present);
    EXPECT_EQ(m.target[0].control, 9);
    EXPECT_EQ(m.target[0].mode, RelativeMode::Additive);
    // A NaN depth on a kept target becomes 0, so the target stays but moves nothing. A removed
    // target, checked next, instead returns to the default depth of 0.5.
    EXPECT_EQ(m.target[0].depth, 0.0f);
    for (int i : {1, 2, 3, 4}) {
        EXPECT_EQ(m.target[i].control, kNoControl) << i;
        EXPECT_EQ(m.target[i].mode, RelativeMode::Additive) << i;
        EXPECT_EQ(m.target[i].depth, 0.5f) << i;
    }
    // Removing targets leaves gaps: this one stays in slot 6 and is not shifted down. Its depth is
    // limited to -8 and keeps its sign.
    EXPECT_EQ(m.target[6].control, 10);
    EXPECT_EQ(m.target[6].mode, RelativeMode::Exponential);
    EXPECT_EQ(m.target[6].depth, -8.0f);
    EXPECT_EQ(p.macro[4].amount, 1.0f);
}
