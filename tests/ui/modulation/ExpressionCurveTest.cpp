// The preview curve component, headless: scrubbing with the mouse, and its cursors and area fill
// where the drawing gives exact geometry.
#include "ui/common/ThemePalette.h"
#include "ui/modulation/ExpressionCurve.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

using testing::Click;
using testing::Drag;

// One call of onScrub, recorded in order so that press, moves and release can be told apart.
struct Scrubbed {
    float fraction;
    bool dragging;
};

// Mouse positions are turned into a fraction of the plot, not of the component: (x - 14) / 200
// here, so 64 gives 0.25.
TEST(ExpressionCurve, ScrubbingClampsToThePlotAndReportsTheDrag)
{
    ExpressionCurve curve;
    curve.setSize(228, 160); // a usable width of 200 from x = 14
    std::vector<Scrubbed> reports;
    curve.onScrub = [&](float f, bool dragging) { reports.push_back({f, dragging}); };

    struct Row {
        float x;
        float fraction;
    };
    // 3 and 226 lie in the margins beside the plot. They still count and are held at 0 and 1,
    // which lets the user reach the ends without hitting the exact pixel.
    const Row rows[] = {{114, 0.5f}, {64, 0.25f}, {14, 0.0f}, {3, 0.0f}, {214, 1.0f}, {226, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        reports.clear();
        Click(curve, {row.x, 80});
        // A click is two reports, the press and the release. It must be asserted, as both are
        // indexed below.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_FLOAT_EQ(reports[0].fraction, row.fraction);
        EXPECT_TRUE(reports[0].dragging) << "press";
        EXPECT_FLOAT_EQ(reports[1].fraction, row.fraction);
        EXPECT_FALSE(reports[1].dragging) << "release";
        // The cursor stays where it was put after the release.
        EXPECT_FLOAT_EQ(curve.PreviewCursor(), row.fraction);
    }

    // Dragged out past both ends of the component: held at 0 and at 1.
    reports.clear();
    Drag(curve, {114, 80}, {-200, 80}, 4);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back().fraction, 0.0f);
    EXPECT_FALSE(reports.back().dragging);
    // The report before the last is still a drag, so just the release ends it and an owner can
    // rely on that to finish the scrub.
    EXPECT_TRUE(reports[reports.size() - 2].dragging);
    Drag(curve, {114, 80}, {900, 80}, 4);
    EXPECT_FLOAT_EQ(curve.PreviewCursor(), 1.0f);
}

// With 14 taken off at both sides, widths of 28 and 29 leave 0 and 1 to scrub over and are
// ignored, and 30 leaves 2 and works. This keeps the division by the plot width away from zero.
TEST(ExpressionCurve, ANarrowOrUnheardCurveIgnoresTheMouse)
{
    struct Row {
        int width;
        bool listening;
        bool scrubs;
    };
    const Row rows[] = {{0, true, false}, {28, true, false}, {29, true, false}, {30, true, true}, {228, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        ExpressionCurve curve;
        curve.setSize(row.width, 100);
        int calls = 0;
        if (row.listening)
            curve.onScrub = [&](float, bool) { ++calls; };
        Click(curve, {static_cast<float>(row.width) / 2.0f, 50});
        EXPECT_EQ(calls > 0, row.scrubs);
        // Without a scrub the cursor keeps its negative "none" value. The last row is wide enough
        // but has no callback, and then a click must not move the cursor either.
        EXPECT_EQ(curve.PreviewCursor() >= 0.0f, row.scrubs);
    }
}

TEST(ExpressionCurve, CursorsAndAreaFillWhereTheDrawingPutsThem)
{
    // 300 x 200: the plot spans x 15..285 and y 27..173.
    const ThemePalette palette = CurrentThemePalette();
    ExpressionCurve curve;
    curve.setSize(300, 200);
    // A curve at the top all the way along puts the whole plot below it in the filled area, so any
    // point between the cursors shows the fill.
    std::vector<float> top(ExpressionCurve::kPointCount, 1.0f);
    curve.SetCurve(top, 0.0f, 2.0f);
    curve.SetPreviewCursor(0.3f); // x = 15 + 81
    curve.SetLive(true, 0.7f);    // x = 15 + 189

    auto image = testing::Snapshot(curve);
    testing::SavePng(image, "expression-curve");
    // Builds the expected colours by the same layering as the drawing: accent at 12 % over the
    // background, then the preview cursor at 95 % over that fill.
    const auto fill = palette.background.overlaidWith(palette.accent.withAlpha(0.12f));
    const auto previewCursor = fill.overlaidWith(AccentColour(2).withAlpha(0.95f));
    EXPECT_TRUE(testing::PixelNear(image, 96, 120, previewCursor, 12)) << "preview cursor";
    EXPECT_TRUE(testing::PixelNear(image, 204, 120, palette.accent, 12)) << "live cursor";
    EXPECT_TRUE(testing::PixelNear(image, 60, 120, fill, 3)) << "area between the base line and the curve";

    curve.SetReducedDetail(true);
    // Passes the same position again, so the missing cursor is due to the live flag and not to a
    // changed place.
    curve.SetLive(false, 0.7f);
    image = testing::Snapshot(curve);
    EXPECT_TRUE(testing::PixelNear(image, 60, 120, palette.background, 3)) << "no area fill in reduced detail";
    EXPECT_TRUE(testing::PixelNear(image, 204, 120, palette.background, 3)) << "no live cursor when not live";

    curve.ClearCurve();
    EXPECT_FALSE(curve.HasCurve());
    EXPECT_FALSE(curve.IsLive());
    EXPECT_EQ(curve.LiveCursor(), -1.0f);
    // The preview cursor was set to 0.3 earlier and not reset here, yet nothing is drawn at its
    // place, x = 96, once the curve is gone.
    image = testing::Snapshot(curve);
    EXPECT_TRUE(testing::PixelNear(image, 96, 120, palette.background, 3)) << "no cursor without a curve";
}

} // namespace
} // namespace kestrune::desktop
