// The icon tables, the curve handle and the filled curve, checked on painted pixels.
#include "ui/common/CurveIcons.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune::desktop {
namespace {

using testing::PaintedBounds;
using testing::PaintInto;

// Turns small command tables into paths, and paints curve handles and filled curves into images,
// then compares the results with bounds and pixels worked out by hand. PaintInto runs a drawing
// lambda on an image of a given size, and PaintedBounds or getPixelAt reads it back. FilledLine
// fixes everything about a filled curve except depth and colour, so SameImage can show that two
// depths paint alike. The tests share no mutable state and can run in any order.
TEST(BuildIconPath, FollowsTheCommandsAndStopsAtTheSubpathLimit)
{
    // The first subpath fills 0..10 on both axes, the second reaches x = 40 and y = 30. The
    // unknown command carries 99, 99 so that the bounds would grow visibly if its point were used.
    const IconCommand table[] = {
        {'M', 0, 0, 0, 0, 0, 0},   {'L', 10, 0, 0, 0, 0, 0}, {'Q', 10, 10, 0, 10, 0, 0}, {'Z', 0, 0, 0, 0, 0, 0},
        {'X', 99, 99, 0, 0, 0, 0}, // unknown: skipped
        {'M', 20, 20, 0, 0, 0, 0}, {'C', 30, 20, 30, 30, 40, 30}, {'L', 20, 30, 0, 0, 0, 0},
    };
    // A limit of 0 means no limit, and false for the third argument keeps non-zero winding. The
    // point (8, 2) checked below lies on the straight chord from (10, 0) to (0, 10), so it is well
    // inside only because the quadratic bulges towards its control point.
    const auto all = BuildIconPath(table, 8, false, 0);
    EXPECT_EQ(all.getBounds(), juce::Rectangle<float>(0, 0, 40, 30));
    EXPECT_TRUE(all.isUsingNonZeroWinding());
    EXPECT_TRUE(all.contains(8, 2));

    const auto first = BuildIconPath(table, 8, true, 1);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<float>(0, 0, 10, 10));
    EXPECT_FALSE(first.isUsingNonZeroWinding());
    // A limit equal to the number of subpaths drops nothing.
    EXPECT_EQ(BuildIconPath(table, 8, false, 2).getBounds(), all.getBounds());
    EXPECT_TRUE(BuildIconPath(table, 0, false, 0).isEmpty());
}

TEST(DrawCurveHandle, DrawsAtLeastSixPixelsAcrossAndNothingForABadSize)
{
    struct Row {
        float size;
        juce::Rectangle<int> painted; // empty: nothing drawn
    };
    // Sizes below 6 are raised to 6: size 2 spans 20 - 3 = 17 to 23, the same box as size 6, while
    // 20 spans 10 to 30. Zero, negative and non-finite sizes are not raised; they draw nothing.
    const Row rows[] = {
        {2.0f, {17, 17, 6, 6}},
        {6.0f, {17, 17, 6, 6}},
        {20.0f, {10, 10, 20, 20}},
        {0.0f, {}},
        {-4.0f, {}},
        {std::numeric_limits<float>::quiet_NaN(), {}},
        {std::numeric_limits<float>::infinity(), {}},
    };
    for (const auto& row : rows) {
        const auto image = PaintInto(40, 40, [&](juce::Graphics& g) {
            DrawCurveHandle(g, {20, 20}, row.size, juce::Colour(0xFF76C2B1), false, false);
        });
        EXPECT_EQ(PaintedBounds(image, 8), row.painted) << "size " << row.size;
    }
}

TEST(DrawCurveHandle, ItsLightLineTakesTheHandleAlphaButTheFocusRingIsOpaque)
{
    // Painted over opaque black, so a translucent colour shows as a darker pixel rather than as a
    // lower alpha.
    const auto draw = [](juce::Colour colour, bool focused) {
        return PaintInto(60, 60, [=](juce::Graphics& g) {
            g.fillAll(juce::Colours::black);
            DrawCurveHandle(g, {30, 30}, 24, colour, true, focused);
        });
    };
    const auto solid = draw(juce::Colour(0xFF76C2B1), true);
    const auto faint = draw(juce::Colour(0x8076C2B1), true);
    testing::SavePng(solid, "curve-handle");
    // The line runs down the middle at x = 30 over y 23..37; its pixel there is the light grey.
    EXPECT_TRUE(testing::PixelNear(solid, 29, 30, juce::Colour(0xFFD9DDE1), 24));
    EXPECT_LT(faint.getPixelAt(29, 30).getRed(), 0xD9 - 48) << "half the alpha: half-way to what lies below";
    // The ring: the box enlarged by 3 (side 30), corner 4, at x = 15 on the left edge.
    EXPECT_GT(solid.getPixelAt(15, 30).getRed(), 120);
    // Exact equality, because any share of the handle's alpha would change the ring. The unfocused
    // handle then leaves the same pixel black, so nothing but the ring reaches it.
    EXPECT_EQ(faint.getPixelAt(15, 30), solid.getPixelAt(15, 30));
    EXPECT_EQ(draw(juce::Colour(0xFF76C2B1), false).getPixelAt(15, 30), juce::Colours::black);
}

// A horizontal curve at y = 20 across a 100 x 60 area.
juce::Image FilledLine(float depth, juce::Colour colour = juce::Colour(0xFFE9B46C))
{
    juce::Path curve;
    curve.startNewSubPath(0, 20);
    curve.lineTo(100, 20);
    return PaintInto(100, 60, [&](juce::Graphics& g) { PaintCurveWithFill(g, curve, {0, 0, 100, 60}, colour, depth); });
}

// Compares exactly, pixel by pixel, over the size of a; the images passed here all come from
// FilledLine and measure 100 x 60.
bool SameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(PaintCurveWithFill, HangsABandOfDepthOneToTwelveBelowTheCurve)
{
    struct Row {
        float depth, sameAs;
    };
    // Each depth is compared with the limit it should be held to: 40 paints as 12, and 0, -3, 0.25
    // and NaN paint as 1.
    const Row clamped[] = {{40, 12}, {0, 1}, {-3, 1}, {0.25f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& row : clamped)
        EXPECT_TRUE(SameImage(FilledLine(row.depth), FilledLine(row.sameAs))) << "depth " << row.depth;
    // Without these two a painter that ignored depth would pass every row above; they also show
    // that 2 and 11 are not clamped.
    EXPECT_FALSE(SameImage(FilledLine(2), FilledLine(1)));
    EXPECT_FALSE(SameImage(FilledLine(11), FilledLine(12)));

    const auto band = FilledLine(12);
    testing::SavePng(band, "curve-fill");
    // With the curve at y = 20 a band of 12 ends at y = 32, so row 30 is inside and row 33 is just
    // past it.
    EXPECT_GT(band.getPixelAt(50, 30).getAlpha(), 0) << "inside the band, below the stroke";
    EXPECT_LT(band.getPixelAt(50, 30).getAlpha(), 200) << "the band is translucent";
    EXPECT_EQ(band.getPixelAt(50, 33).getAlpha(), 0) << "the band ends 12 below the curve";
    EXPECT_EQ(band.getPixelAt(50, 17).getAlpha(), 0) << "nothing above the curve";
    EXPECT_TRUE(testing::PixelNear(band, 50, 20, juce::Colour(0xFFE9B46C), 40)) << "the curve itself";
}

TEST(PaintCurveWithFill, ClipsToItsAreaAndAddsNoBandUnderAClosingLine)
{
    // The closing line runs from (60, 10) back to (10, 30); only its band would cover (20, 29).
    juce::Path closed;
    // At x = 20 the closing line is at y = 26, so the probe at y = 28 lies between it and the
    // bottom line at 30, and only a band under the closing line could paint it. The bottom line's
    // own band runs from 30 to 42 and covers y = 36.
    closed.startNewSubPath(10, 30);
    closed.lineTo(60, 30);
    closed.lineTo(60, 10);
    closed.closeSubPath();
    const auto image = PaintInto(80, 60, [&](juce::Graphics& g) {
        PaintCurveWithFill(g, closed, {0, 0, 80, 60}, juce::Colours::white, 12);
    });
    EXPECT_EQ(image.getPixelAt(20, 28).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(20, 36).getAlpha(), 0) << "the bottom line's band";

    juce::Path line;
    line.startNewSubPath(0, 20);
    line.lineTo(100, 20);
    // The empty path is drawn into the same image with the full area, so anything it painted would
    // widen the bounds checked below.
    const auto clipped = PaintInto(100, 60, [&](juce::Graphics& g) {
        PaintCurveWithFill(g, line, {20.4f, 0, 30, 60}, juce::Colours::white, 12);
        PaintCurveWithFill(g, juce::Path(), {0, 0, 100, 60}, juce::Colours::white, 12);
    });
    // The area runs from 20.4 to 50.4 and the clip lands on 20 and 50, so the right edge is not
    // widened to 51.
    EXPECT_EQ(PaintedBounds(clipped).getX(), 20);
    EXPECT_EQ(PaintedBounds(clipped).getRight(), 50);
}

} // namespace
} // namespace kestrune::desktop
