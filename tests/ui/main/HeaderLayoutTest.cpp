// The header, bottom band and status line geometry, sized directly: the window's 1280-pixel
// minimum never reaches the compact forms.
#include "ui/main/HeaderLayout.h"
#include "ui/main/LayoutXml.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using R = juce::Rectangle<int>;

TEST(HeaderLayout, RowsAndSlotsForEachWidth)
{
    struct Row {
        int width;
        // True gives the mutate button its slot; false leaves that slot empty and the file buttons
        // move right into the room.
        bool notDesign;
        int height;
        R title, design, perform, tools, redo, undo, mutate, browse, newButton, soundMenu;
    };
    // Slots are x, y, width, height, and those on the right are measured back from the window's
    // edge. At 1200, tools starts at 1200 - 12 - 60 = 1128 and redo at 1128 - 12 - 84 = 1032. The
    // sound menu takes what is left up to a limit: 622 - 12 - 372 = 238 at 1200, while at 1280 the
    // 404 available are cut to 380.
    const Row rows[] = {
        // Compact: the sound chooser and file buttons on a second row.
        {1199, true, 96, {48, 12, 112, 36}, {172, 12, 76, 36}, {252, 12, 84, 36}, {1127, 12, 60, 36},
         {1031, 12, 84, 36}, {943, 12, 84, 36}, {857, 12, 74, 36}, {1115, 56, 72, 36}, {963, 56, 44, 36},
         {12, 56, 560, 36}},
        {1200, true, 64, {48, 12, 132, 40}, {192, 12, 76, 40}, {272, 12, 84, 40}, {1128, 12, 60, 40},
         {1032, 12, 84, 40}, {944, 12, 84, 40}, {858, 12, 74, 40}, {774, 12, 72, 40}, {622, 12, 44, 40},
         {372, 12, 238, 40}},
        {1280, false, 64, {48, 12, 132, 40}, {192, 12, 76, 40}, {272, 12, 84, 40}, {1208, 12, 60, 40},
         {1112, 12, 84, 40}, {1024, 12, 84, 40}, {}, {940, 12, 72, 40}, {788, 12, 44, 40}, {372, 12, 380, 40}},
        {2400, true, 64, {48, 12, 132, 40}, {192, 12, 76, 40}, {272, 12, 84, 40}, {2328, 12, 60, 40},
         {2232, 12, 84, 40}, {2144, 12, 84, 40}, {2058, 12, 74, 40}, {1974, 12, 72, 40}, {1822, 12, 44, 40},
         {372, 12, 380, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        const HeaderGeometry g = HeaderLayout(row.width, row.notDesign);
        EXPECT_EQ(g.height, row.height);
        // 1200 is the first width with the one-row form, which is why the table has a row on each
        // side of it.
        EXPECT_EQ(g.compact, row.width < 1200);
        EXPECT_EQ(g.logo, R(14, row.width < 1200 ? 14 : 16, 32, 32));
        EXPECT_EQ(g.title, row.title);
        EXPECT_EQ(g.design, row.design);
        EXPECT_EQ(g.perform, row.perform);
        EXPECT_EQ(g.tools, row.tools);
        EXPECT_EQ(g.redo, row.redo);
        EXPECT_EQ(g.undo, row.undo);
        EXPECT_EQ(g.mutate, row.mutate);
        EXPECT_EQ(g.browse, row.browse);
        // Save and open follow browse to its left, 48 wide with gaps of 4. With browse at 940,
        // save covers 888 to 936 and open 836 to 884.
        EXPECT_EQ(g.saveButton, row.browse.translated(-52, 0).withWidth(48));
        EXPECT_EQ(g.openButton, row.browse.translated(-104, 0).withWidth(48));
        EXPECT_EQ(g.newButton, row.newButton);
        EXPECT_EQ(g.soundMenu, row.soundMenu);
    }
}

TEST(HeaderLayout, NothingGrowsPastAWindowTooNarrowForIt)
{
    for (const int width : {0, 10, 200}) {
        SCOPED_TRACE(width);
        const HeaderGeometry g = HeaderLayout(width, true);
        for (const R& r : {g.title, g.design, g.perform, g.tools, g.redo, g.undo, g.mutate, g.browse, g.soundMenu}) {
            EXPECT_GE(r.getWidth(), 0);
            // The right margin is 12, so a width of 200 allows slots up to 188. Below 24 the limit
            // stays at the left margin, 12, where a slot can still sit with no width.
            EXPECT_LE(r.getRight(), std::max(width - 12, 12));
        }
    }
}

TEST(KeyboardStripHeight, BandForWidthKeyboardAndChordDeck)
{
    struct Row {
        int width;
        bool keys;
        bool chords;
        int height;
    };
    // The base is 130 below a width of 1180 and 88 from there on. Shown keys add their height, 162
    // here, plus 6 alone or 120 with the chord deck: 88 + 162 + 6 = 256, or 370 with chords.
    // Chords without keys add nothing, as the last row shows.
    const Row rows[] = {
        {1179, false, false, 130}, {1180, false, false, 88},        {1280, true, false, 88 + 162 + 6},
        {1179, true, false, 130 + 162 + 6}, {1280, true, true, 88 + 162 + 120}, {1280, false, true, 88},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " keys " << row.keys << " chords " << row.chords);
        EXPECT_EQ(KeyboardStripHeight(row.width, row.keys, 162, row.chords), row.height);
    }
}

TEST(WindowBands, HeaderContentStatusLineAndBottomBand)
{
    // The header is cut from the top, then the bottom band, then 18 pixels of status line above
    // that: 800 - 256 = 544 and 544 - 18 = 526. Content gets the remaining 526 - 64 = 462. The
    // status text is inset by 12 on each side, giving 1256.
    const WindowBands bands = LayOutWindowBands({0, 0, 1280, 800}, 64, 256);
    EXPECT_EQ(bands.header, R(0, 0, 1280, 64));
    EXPECT_EQ(bands.bottom, R(0, 544, 1280, 256));
    EXPECT_EQ(bands.status, R(0, 526, 1280, 18));
    EXPECT_EQ(bands.statusLine, R(12, 526, 1256, 18));
    EXPECT_EQ(bands.content, R(0, 64, 1280, 462));

    // A window shorter than its bands: each takes what is left, none goes negative.
    const WindowBands tiny = LayOutWindowBands({0, 0, 20, 100}, 96, 130);
    // Space is handed out in order: the header takes 96 of 100, the bottom band gets 4 of its 130,
    // and the status line nothing. Its inset would make the width 20 - 24, which is held at 0.
    EXPECT_EQ(tiny.header, R(0, 0, 20, 96));
    EXPECT_EQ(tiny.bottom.getHeight(), 4);
    EXPECT_EQ(tiny.status.getHeight(), 0);
    EXPECT_EQ(tiny.statusLine.getWidth(), 0);
}

TEST(LayoutXml, WritesSizesAndOrderAndReadsThemBack)
{
    WindowLayout layout;
    layout.viewMode = 3;
    layout.perform = false;
    layout.keyHeight = 300;
    layout.browserWidth = 400;
    layout.inspectorRowHeight = 200;
    layout.inspectorOrder = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // Null for both leaves Workspace and Elements as empty elements, which are still written.
    const auto xml = WriteLayoutXml(layout, nullptr, nullptr);
    // Compared as one string, so the attribute names, their order and the space after the last
    // slot are all fixed by this test.
    EXPECT_EQ(xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<Layout presentation=\"3\" mode=\"design\" keyHeight=\"300\" browser=\"400\" inspector=\"200\" "
              "order=\"11 10 9 8 7 6 5 4 3 2 1 0 \"><Workspace/><Elements/></Layout>");

    WindowLayout back;
    ReadLayoutSizes(*xml, back);
    EXPECT_EQ(back.keyHeight, 300);
    EXPECT_EQ(back.browserWidth, 400);
    EXPECT_EQ(back.inspectorRowHeight, 200);
    EXPECT_EQ(back.inspectorOrder, layout.inspectorOrder);
    EXPECT_EQ(back.viewMode, 0); // the view is not applied from here

    // Missing sizes take their defaults; a short order changes only the places it reaches.
    const auto sparse = juce::parseXML("<Layout order=\"5 4 x 1\"/>");
    // Read into the same object on purpose, so it still holds the reversed order. 5 and 4 replace
    // the first two places, reading stops at x, and the 1 behind it is not used; the other ten
    // places keep 9 down to 0.
    ReadLayoutSizes(*sparse, back);
    EXPECT_EQ(back.keyHeight, 162);
    EXPECT_EQ(back.browserWidth, 258);
    EXPECT_EQ(back.inspectorRowHeight, 136);
    EXPECT_EQ(back.inspectorOrder, (std::array<int, 12>{5, 4, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

} // namespace
} // namespace kestrune::desktop
