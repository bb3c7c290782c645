// Moving and scaling a selection of layout elements within their limits and minimum sizes.
#include "ui/layout/LayoutItemBounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

using R = juce::Rectangle<int>;

// Each row hands LayoutItemBounds a selection and one drag, then compares the returned rectangles
// with the expected ones, item by item and in the order given.
TEST(LayoutItemBounds, GeometryTable)
{
    struct Row {
        const char* name;
        // An item lists its bounds, its limits, then its minimum width and minimum height.
        std::vector<LayoutDragItem> items;
        // For a move this is the offset. For a resize it is the growth of the box around the whole
        // selection: two items spanning 30 pixels with dx 30 span 60, so both scale by 2.
        int dx, dy;
        bool resize;
        std::vector<R> expected;
    };
    const R wide(0, 0, 1000, 1000);
    // In the rounding row a width of 4 grows to 5, so the shared edge at 2 lands on 2.5 and rounds
    // to 3. Edges are rounded, not widths, which keeps the neighbours touching at widths 3 and 2.
    // In the inner item's row the scale stops at one half, because 20 * 0.5 = 10 is that item's
    // left and top limit.
    const Row rows[] = {
        {"a move stops at the limit", {{R(10, 10, 50, 20), R(0, 0, 100, 100), 8, 8}}, 70, -30, false, {R(50, 0, 50, 20)}},
        {"a move inside the limit", {{R(10, 10, 50, 20), R(0, 0, 100, 100), 8, 8}}, -4, 5, false, {R(6, 15, 50, 20)}},
        {"limits with no common horizontal range",
         {{R(0, 0, 10, 10), R(0, 0, 10, 100), 1, 1}, {R(50, 0, 10, 10), R(55, 0, 20, 100), 1, 1}},
         30, 20, false, {R(0, 20, 10, 10), R(50, 20, 10, 10)}},
        {"the selection stops at the first limit any item reaches",
         {{R(10, 10, 10, 10), R(0, 0, 100, 100), 1, 1}, {R(80, 10, 10, 10), R(0, 0, 100, 100), 1, 1}},
         25, 0, false, {R(20, 10, 10, 10), R(90, 10, 10, 10)}},
        {"a resize holds the minimum height",
         {{R(0, 0, 100, 50), R(0, 0, 300, 300), 20, 10}}, 50, -45, true, {R(0, 0, 150, 10)}},
        {"a resize stops at the limit", {{R(0, 0, 100, 50), R(0, 0, 120, 300), 20, 10}}, 100, 0, true,
         {R(0, 0, 120, 50)}},
        {"two items scale as one picture", {{R(0, 0, 10, 10), wide, 1, 1}, {R(20, 0, 10, 10), wide, 1, 1}}, 30, 0,
         true, {R(0, 0, 20, 10), R(40, 0, 20, 10)}},
        {"edges round half away from zero", {{R(0, 0, 2, 1), wide, 1, 1}, {R(2, 0, 2, 1), wide, 1, 1}}, 1, 0, true,
         {R(0, 0, 3, 1), R(3, 0, 2, 1)}},
        {"an item below its minimum is not shrunk", {{R(0, 0, 10, 10), wide, 20, 20}}, -8, -8, true,
         {R(0, 0, 10, 10)}},
        {"the scale is about the selection's corner",
         {{R(100, 50, 20, 20), wide, 1, 1}, {R(140, 50, 20, 20), wide, 1, 1}}, 60, 20, true,
         {R(100, 50, 40, 40), R(180, 50, 40, 40)}},
        {"an inner item keeps the selection off its own limit",
         {{R(0, 0, 10, 10), wide, 1, 1}, {R(20, 20, 10, 10), R(10, 10, 1000, 1000), 1, 1}}, -20, -20, true,
         {R(0, 0, 5, 5), R(10, 10, 5, 5)}},
        {"nothing selected", {}, 10, 10, true, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LayoutItemBounds(row.items, row.dx, row.dy, row.resize), row.expected) << row.name;
}

} // namespace
} // namespace kestrune::desktop
