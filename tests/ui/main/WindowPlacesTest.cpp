// Where the main window puts its browser, playing surface, side panel, patch bay, LEARN zone,
// layout grips and floating editors, for window sizes and view flags set directly.
#include "ui/main/WindowPlaces.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using R = juce::Rectangle<int>;

WindowPlacesInput Window(int width, int height = 800)
{
    WindowPlacesInput in;
    in.width = width;
    in.height = height;
    in.headerHeight = width < 1200 ? 96 : 64;
    in.bottomBandHeight = width < 1180 ? 130 : 88;
    return in;
}

TEST(WindowPlaces, TheBrowserFloatsOverANarrowPlayingSurfaceAndTakesAColumnBesideAWideOne)
{
    struct Row {
        const char* what;
        int width;
        bool classic;
        bool overlay;
        R browser, content;
    };
    const Row rows[] = {
        {"1280: a column", 1280, false, false, {4, 66, 250, 626}, {258, 64, 1022, 630}},
        {"content less browser 945: over it", 1203, false, true, {4, 66, 250, 626}, {0, 64, 1203, 630}},
        {"one pixel wider: a column", 1204, false, false, {4, 66, 250, 626}, {258, 64, 946, 630}},
        {"the classic view never floats it", 1203, true, false, {4, 66, 250, 626}, {258, 64, 945, 630}},
        {"never narrower than 180", 300, false, true, {4, 98, 172, 552}, {0, 96, 300, 556}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto in = Window(row.width);
        in.browserShown = true;
        in.classicView = row.classic;
        const auto places = PlaceWindow(in);
        EXPECT_EQ(places.browserOverlay, row.overlay);
        EXPECT_EQ(places.browser, row.browser);
        EXPECT_EQ(places.content, row.content);
    }
    auto hidden = Window(1280);
    EXPECT_TRUE(PlaceWindow(hidden).browser.isEmpty());
    EXPECT_EQ(PlaceWindow(hidden).content, R(0, 64, 1280, 630));
}

TEST(WindowPlaces, SidePanelPatchBayAndLearnZoneForEachView)
{
    struct Row {
        const char* what;
        bool perform, details, routing, learn;
        bool sidePanel, routingOverlay;
        R backButton, selector, panel, routingDeck, closeRouting, learnZone;
    };
    const R bar{22, 66, 156, 34}, selector{192, 66, 230, 34}, panel{0, 102, 1280, 592}, content{0, 64, 1280, 630};
    const Row rows[] = {
        {"inspector", true, true, false, false, true, false, bar, selector, panel, {}, {}, {}},
        {"patch bay beside the playing surface", true, false, true, false, true, false, bar, selector, panel,
         {22, 112, 1236, 572}, {}, {}},
        {"patch bay over the design view", false, false, true, false, false, true, {}, {}, content,
         {200, 171, 880, 448}, {930, 139, 150, 32}, {}},
        {"LEARN takes the side panel", true, false, false, true, true, false, bar, selector, panel, {}, {},
         {44, 124, 1192, 548}},
        {"LEARN keeps the design view's patch bay out of the way", false, false, true, true, true, false, bar,
         selector, panel, {22, 112, 1236, 572}, {}, {44, 124, 1192, 548}},
        {"nothing open", true, false, false, false, false, false, {}, {}, content, {}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto in = Window(1280);
        in.performView = row.perform;
        in.detailsShown = row.details;
        in.routingShown = row.routing;
        in.learnMode = row.learn;
        const auto places = PlaceWindow(in);
        EXPECT_EQ(places.sidePanel, row.sidePanel);
        EXPECT_EQ(places.routingOverlay, row.routingOverlay);
        EXPECT_EQ(places.content, content);
        EXPECT_EQ(places.backButton, row.backButton);
        EXPECT_EQ(places.surfaceSelector, row.selector);
        EXPECT_EQ(places.panel, row.panel);
        EXPECT_EQ(places.routingDeck, row.routingDeck);
        EXPECT_EQ(places.closeRouting, row.closeRouting);
        EXPECT_EQ(places.learnZone, row.learnZone);
    }
}

TEST(WindowPlaces, LayoutEditingMakesRoomForItsTabsAndPlacesTheGrips)
{
    struct Row {
        const char* what;
        int width;
        bool keys, chordDeck, browser;
        int bottomBand;
        R content, keyboardHandle, browserHandle;
    };
    const Row rows[] = {
        {"keyboard shown", 1280, true, false, false, 88 + 162 + 6, {50, 64, 1230, 462}, {1250, 536, 20, 20}, {}},
        {"narrow, with the chord deck", 1179, true, true, false, 130 + 162 + 120, {50, 96, 1129, 274},
         {1149, 380, 20, 20}, {}},
        {"browser column", 1280, false, false, true, 88, {308, 64, 972, 630}, {}, {246, 668, 20, 20}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto in = Window(row.width);
        in.layoutEditing = true;
        in.keyboardShown = row.keys;
        in.chordDeckWanted = row.chordDeck;
        in.browserShown = row.browser;
        in.bottomBandHeight = row.bottomBand;
        const auto places = PlaceWindow(in);
        EXPECT_EQ(places.content, row.content);
        EXPECT_EQ(places.keyboardHandle, row.keyboardHandle);
        EXPECT_EQ(places.browserHandle, row.browserHandle);
    }
    // Without layout editing there are neither tabs nor grips.
    auto in = Window(1280);
    in.keyboardShown = in.browserShown = true;
    const auto places = PlaceWindow(in);
    EXPECT_TRUE(places.keyboardHandle.isEmpty());
    EXPECT_TRUE(places.browserHandle.isEmpty());
}

TEST(WindowPlaces, FloatingEditorsStayInsideTheirLimits)
{
    struct Row {
        const char* what;
        bool design;
        R viewport;
        int width, height;
        R expected;
    };
    const Row rows[] = {
        {"beside the design view's surface", true, {0, 64, 1280, 630}, 1280, 800, {94, 78, 760, 602}},
        {"a surface too narrow leaves no width", true, {0, 64, 100, 630}, 1280, 800, {86, 78, 0, 602}},
        {"centred in the other views", false, {0, 64, 1280, 630}, 1280, 800, {260, 75, 760, 650}},
        {"never above 760 x 650", false, {0, 64, 2400, 1400}, 2400, 1600, {820, 475, 760, 650}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ExpressionWindowBounds(row.design, row.viewport, row.width, row.height), row.expected);
    }
    // The chord sketchpad starts below the header and is at most 1120 wide.
    EXPECT_EQ(SketchpadBounds(1280, 800, 64), R(80, 80, 1120, 704));
    EXPECT_EQ(SketchpadBounds(1000, 800, 96), R(16, 112, 968, 672));
    EXPECT_EQ(SketchpadBounds(20, 40, 64), R(10, 80, 0, 0));
}

} // namespace
} // namespace kestrune::desktop
