// The resize grip: its three strokes, and the offsets it reports from the press point.
#include "ui/layout/LayoutHandle.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

const juce::Colour kStroke(0xff35c9ffu);

TEST(LayoutHandle, PaintsThreeDiagonalStrokesAndNothingElse)
{
    LayoutHandle handle;
    handle.setBounds(0, 0, 30, 30);
    const auto image = testing::Snapshot(handle);
    testing::SavePng(image, "layout-handle");

    // On a 30 x 30 handle the strokes run (24,28)-(28,24), (20,28)-(28,20) and (16,28)-(28,16):
    // pixels whose centres lie on x + y = 52, 48 and 44.
    for (const int sum : {52, 48, 44}) {
        const int d = 56 - sum;
        for (int x = 30 - d - 2; x < 28; ++x) {
            const auto pixel = image.getPixelAt(x, sum - x - 1);
            EXPECT_GT(pixel.getAlpha(), 150) << "stroke " << d << " at x " << x;
            EXPECT_NEAR(pixel.getRed(), kStroke.getRed(), 6);
            EXPECT_NEAR(pixel.getGreen(), kStroke.getGreen(), 6);
            EXPECT_NEAR(pixel.getBlue(), kStroke.getBlue(), 6);
        }
    }
    // Between the strokes and away from them the handle stays transparent.
    for (const auto& [x, y] : {std::pair{24, 25}, std::pair{22, 23}, std::pair{5, 5}, std::pair{28, 28}, std::pair{14, 14}})
        EXPECT_LT(image.getPixelAt(x, y).getAlpha(), 60) << x << "," << y;
    EXPECT_TRUE(juce::Rectangle<int>(15, 15, 15, 15).contains(testing::PaintedBounds(image)));
}

TEST(LayoutHandle, TakesNoFocus)
{
    LayoutHandle handle;
    EXPECT_FALSE(handle.getWantsKeyboardFocus());
    EXPECT_FALSE(handle.getMouseClickGrabsKeyboardFocus());
}

TEST(LayoutHandle, ReportsOffsetsFromThePressPoint)
{
    LayoutHandle handle;
    handle.setBounds(0, 0, 30, 30);
    std::vector<juce::String> calls;
    handle.onDragStart = [&] { calls.push_back("start"); };
    handle.onDrag = [&](juce::Point<int> offset) { calls.push_back(offset.toString()); };
    handle.onDragEnd = [&] { calls.push_back("end"); };
    testing::Drag(handle, {5, 5}, {25, 17}, 4);
    EXPECT_EQ(calls, (std::vector<juce::String>{"start", "5, 3", "10, 6", "15, 9", "20, 12", "end"}));

    // A drag that stays put reports the same offset each time, not a step from the last event.
    calls.clear();
    testing::Drag(handle, {10, 10}, {10, 10}, 3);
    EXPECT_EQ(calls, (std::vector<juce::String>{"start", "0, 0", "0, 0", "0, 0", "end"}));
}

TEST(LayoutHandle, EachCallbackMayBeMissing)
{
    for (int mask = 0; mask < 8; ++mask) {
        LayoutHandle handle;
        handle.setBounds(0, 0, 30, 30);
        int starts = 0, drags = 0, ends = 0;
        if (mask & 1)
            handle.onDragStart = [&] { ++starts; };
        if (mask & 2)
            handle.onDrag = [&](juce::Point<int>) { ++drags; };
        if (mask & 4)
            handle.onDragEnd = [&] { ++ends; };
        testing::Drag(handle, {2, 2}, {12, 12}, 2);
        EXPECT_EQ(starts, (mask & 1) ? 1 : 0) << mask;
        EXPECT_EQ(drags, (mask & 2) ? 2 : 0) << mask;
        EXPECT_EQ(ends, (mask & 4) ? 1 : 0) << mask;
    }
}

} // namespace
} // namespace kestrune::desktop
