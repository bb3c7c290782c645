// The design view's control picker for a new expression route.
#include "ui/main/ExpressionPickerMenu.h"

#include "model/ControlTable.h"
#include "ui/testing/MenuItems.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::FindMenuEntry;
using testing::MenuItems;

TEST(ExpressionPickerMenu, ListsEveryModulatableControlOnceInSortedSections)
{
    dsp::Patch patch{};
    const auto items = MenuItems(BuildExpressionPickerMenu(patch));
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items[0].sectionHeader);
    EXPECT_EQ(items[0].text, "EXPRESSION / CHOOSE A CONTROL");
    int listed = 0;
    // Row 0 is the heading, so the walk starts at 1 and the sort check at 2. The comparison is
    // strict, so two sections with the same name fail as well.
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (i > 1) {
            EXPECT_LT(items[i - 1].text, items[i].text);
        }
        for (const auto& item : items[i].subMenu) {
            ++listed;
            // Item ids are the control id plus one, because JUCE menus keep 0 for "nothing
            // chosen". The assertion comes before the subtraction so that an id of 0 cannot turn
            // into control -1.
            ASSERT_GE(item.itemId, 1);
            const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(item.itemId - 1));
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->modulatable);
            EXPECT_TRUE(item.enabled);
            EXPECT_FALSE(item.ticked);
        }
    }
    // The loop above proves that what is listed may be listed; counting the table separately shows
    // up a modulatable control that the menu leaves out.
    int modulatable = 0;
    for (int c = 0; c < dsp::kControlCount; ++c)
        if (const auto* d = dsp::FindControlDescriptor(static_cast<dsp::ControlId>(c)); d && d->modulatable)
            ++modulatable;
    EXPECT_EQ(listed, modulatable);
    // The eight controls 177 to 184 must not be offered, which means that item ids 178 to 185 are
    // absent at any depth.
    for (dsp::ControlId macro = 177; macro <= 184; ++macro)
        EXPECT_EQ(FindMenuEntry(items, macro + 1), nullptr);
}

TEST(ExpressionPickerMenu, ControlsWithAnExpressionSayTheyEditIt)
{
    dsp::Patch patch{};
    auto& route = patch.mod.route[0];
    route.enabled = true;
    // Control 9 appears in the menu as item 10. Item 11 is control 10, which has no expression and
    // serves as the counterexample.
    route.destination = 9;
    route.source = dsp::ModSourceKind::Expression;
    // strncpy writes no terminator when the text fills the whole count, so the last byte of the
    // buffer is left out of the copy.
    std::strncpy(route.expression.text, "lfo1 * 0.5", sizeof route.expression.text - 1);
    const auto items = MenuItems(BuildExpressionPickerMenu(patch));
    ASSERT_NE(FindMenuEntry(items, 10), nullptr);
    EXPECT_TRUE(FindMenuEntry(items, 10)->text.endsWith(" / EDIT EXISTING"));
    EXPECT_FALSE(FindMenuEntry(items, 11)->text.endsWith(" / EDIT EXISTING"));
}

} // namespace
} // namespace kestrune::desktop
