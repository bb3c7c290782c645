// The macro control's menu: target items, their ticks and the quick edits behind them.
#include "ui/main/RelativeMacroMenu.h"

#include "model/ControlTable.h"
#include "model/RelativeMacros.h"
#include "ui/testing/MenuItems.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kestrune::desktop {
namespace {

using testing::FindMenuEntry;
using testing::MenuItems;

// Builds the macro menu for a control, applies item ids to a patch and checks the macro record,
// the ticks and the returned outcome. Small ids act on the whole macro. Target t owns the ids from
// 100 + 20 * t, and 2000 plus a control id adds that control as a target. Building and applying
// must agree on this numbering, since the id is all that passes between them. The control id
// selects the macro: 177 is patch.macro[0] and 180 is patch.macro[3].
constexpr dsp::ControlId kMacro0 = 177;

// Macro 0 with targets on the first `count` targetable controls.
dsp::Patch PatchWithMacro(int count)
{
    dsp::Patch patch{};
    // Stops early if there are fewer targetable controls than asked for.
    std::vector<dsp::ControlId> ids;
    for (int c = 0; c < dsp::kControlCount && static_cast<int>(ids.size()) < count; ++c)
        if (dsp::IsMacroTargetable(static_cast<dsp::ControlId>(c)))
            ids.push_back(static_cast<dsp::ControlId>(c));
    // On an empty patch the new macro lands in index 0, which the tests rely on when they pair
    // patch.macro[0] with kMacro0.
    EXPECT_EQ(dsp::CreateRelativeMacro(patch, ids, "MY MACRO"), 0);
    return patch;
}

TEST(RelativeMacroMenu, TargetItemsKeepTheDirection)
{
    // Mode 0 is the scale in octaves and mode 1 the offset as a part of the range. Items 1 to 4
    // pick a scale, 6 and 8 offsets of 0.25 and 1, and 9 flips the sign without changing the mode.
    // The old sign is kept: an offset of -0.5 with item 3 becomes a scale of -3. Items 0 and 15
    // mean nothing.
    const struct { int mode; float depth; int n; int mode2; float depth2; } cases[] = {
        {1, -0.5f, 3, 0, -3.0f}, {0, 3.0f, 6, 1, 0.25f}, {0, -2.0f, 8, 1, -1.0f}, {1, 0.5f, 1, 0, 1.0f},
        {0, 2.0f, 9, 0, -2.0f},  {1, -0.25f, 9, 1, 0.25f}, {0, 2.0f, 0, 0, 2.0f}, {0, 2.0f, 15, 0, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        auto patch = PatchWithMacro(2);
        // Uses the second target so that the 20 in the item id is exercised too: item 3 is id 123.
        auto& target = patch.macro[0].target[1];
        target.mode = static_cast<dsp::RelativeMode>(c.mode);
        target.depth = c.depth;
        const auto outcome = ApplyRelativeMacroChoice(patch, kMacro0, 100 + 20 + c.n);
        EXPECT_EQ(outcome, c.n >= 1 && c.n <= 10 ? MacroMenuOutcome::Changed : MacroMenuOutcome::Nothing);
        EXPECT_EQ(static_cast<int>(target.mode), c.mode2);
        EXPECT_FLOAT_EQ(target.depth, c.depth2);
    }
}

TEST(RelativeMacroMenu, TicksFollowModeAndExactDepth)
{
    auto patch = PatchWithMacro(1);
    auto& target = patch.macro[0].target[0];
    // The size of the depth is matched without its sign, so -2 ticks Scale 2 together with the
    // invert item. There is no rounding: 2.5 ticks no scale. A scale of 0.5 must not tick the
    // offset item of the same number. In the ticked columns -1 stands for none.
    const struct { int mode; float depth; int tickedScale; int tickedOffset; bool inverted; } cases[] = {
        {0, -2.0f, 2, -1, true}, {0, 2.5f, -1, -1, false}, {1, 0.25f, -1, 1, false}, {1, 1.0f, -1, 3, false},
        {0, 0.5f, -1, -1, false}};
    for (const auto& c : cases) {
        target.mode = static_cast<dsp::RelativeMode>(c.mode);
        target.depth = c.depth;
        // Kept in a local because FindMenuEntry returns a pointer into this list.
        const auto items = MenuItems(BuildRelativeMacroMenu(patch, kMacro0));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(FindMenuEntry(items, 100 + n)->ticked, n == c.tickedScale) << c.depth << " scale " << n;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FindMenuEntry(items, 105 + i)->ticked, i == c.tickedOffset) << c.depth << " offset " << i;
        EXPECT_EQ(FindMenuEntry(items, 109)->ticked, c.inverted);
    }
    const auto items = MenuItems(BuildRelativeMacroMenu(patch, kMacro0));
    EXPECT_EQ(FindMenuEntry(items, 101)->text, "Scale / 1 octaves");
    EXPECT_EQ(FindMenuEntry(items, 106)->text, "Offset / 25% of range");
    // Id 3, which removes the whole macro, closes the menu.
    EXPECT_EQ(items.back().itemId, 3);
    // The control already targeted is ticked and disabled under "Add target...".
    const auto* existing = FindMenuEntry(items, 2000 + target.control);
    EXPECT_TRUE(existing->ticked);
    EXPECT_FALSE(existing->enabled);
}

TEST(RelativeMacroMenu, RemovingTargetFiveKeepsTheOthersAndTheirItemNumbers)
{
    auto patch = PatchWithMacro(8);
    const auto before = patch.macro[0];
    // This is id 210, the remove item of target 5.
    ASSERT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 100 + 20 * 5 + 10), MacroMenuOutcome::Changed);
    // The slot is emptied in place and the later targets do not move up, so an id such as 230
    // still means target 6.
    for (int t = 0; t < dsp::kMacroTargetCount; ++t)
        EXPECT_EQ(patch.macro[0].target[t].control, t == 5 ? dsp::kNoControl : before.target[t].control) << t;
    // The emptied slot goes back to an additive depth of 0.5, so nothing of the old target is left
    // for the next one.
    EXPECT_EQ(patch.macro[0].target[5].mode, dsp::RelativeMode::Additive);
    EXPECT_FLOAT_EQ(patch.macro[0].target[5].depth, 0.5f);
    const auto items = MenuItems(BuildRelativeMacroMenu(patch, kMacro0));
    EXPECT_EQ(FindMenuEntry(items, 100 + 20 * 5 + 10), nullptr);
    EXPECT_NE(FindMenuEntry(items, 100 + 20 * 6 + 10), nullptr);
    EXPECT_NE(FindMenuEntry(items, 100 + 20 * 4 + 10), nullptr);
}

TEST(RelativeMacroMenu, MacroWideItems)
{
    auto patch = PatchWithMacro(2);
    patch.macro[0].amount = 0.4f;
    // Item 1 zeroes the amount and keeps the macro, its name and its targets.
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 1), MacroMenuOutcome::Changed);
    EXPECT_EQ(patch.macro[0].amount, 0.0f);
    EXPECT_TRUE(patch.macro[0].present);
    EXPECT_STREQ(patch.macro[0].name, "MY MACRO");
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 4), MacroMenuOutcome::Changed);
    EXPECT_TRUE(patch.lock.control[kMacro0]);
    // The temporary list lives until the end of the full statement, so reading through the
    // returned pointer is valid here.
    EXPECT_TRUE(FindMenuEntry(MenuItems(BuildRelativeMacroMenu(patch, kMacro0)), 4)->ticked);
    // Pin and Edit are reported as outcomes of their own, apart from the plain Changed.
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 2), MacroMenuOutcome::Pin);
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 5), MacroMenuOutcome::Edit);
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, kMacro0, 3), MacroMenuOutcome::Changed);
    EXPECT_FALSE(patch.macro[0].present);
    EXPECT_EQ(patch.macro[0].target[0].control, dsp::kNoControl);
    // The ids 176 and 185 are not macro controls, so one gets an empty menu and the other no
    // change.
    EXPECT_TRUE(MenuItems(BuildRelativeMacroMenu(patch, 176)).empty());
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, 185, 1), MacroMenuOutcome::Nothing);
}

TEST(RelativeMacroMenu, AddingATargetMakesTheMacroPresentUntilItIsFull)
{
    // Starts without any macro, so the first added target has to make macro 3 present.
    dsp::Patch patch{};
    const auto slot = static_cast<dsp::ControlId>(kMacro0 + 3);
    int added = 0;
    for (int c = 0; c < dsp::kControlCount && added < dsp::kMacroTargetCount; ++c)
        if (dsp::IsMacroTargetable(static_cast<dsp::ControlId>(c))) {
            ASSERT_EQ(ApplyRelativeMacroChoice(patch, slot, 2000 + c), MacroMenuOutcome::Changed);
            EXPECT_TRUE(patch.macro[3].present);
            ++added;
        }
    // Searches down from the end for a targetable control that the loop above, which went up from
    // 0, has not used.
    int next = dsp::kControlCount - 1;
    while (!dsp::IsMacroTargetable(static_cast<dsp::ControlId>(next)))
        --next;
    const auto before = patch.macro[3];
    // The last targetable control was not among the first 32 unless there are fewer.
    EXPECT_EQ(ApplyRelativeMacroChoice(patch, slot, 2000 + next), MacroMenuOutcome::TargetsFull);
    EXPECT_EQ(std::memcmp(&before, &patch.macro[3], sizeof before), 0);
    EXPECT_EQ(kMacroTargetsFull.hold, 90);
}

} // namespace
} // namespace kestrune::desktop
