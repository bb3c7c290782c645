#include "ArrangementFixtures.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;
using namespace kestrune::desktop::testing;

namespace {

std::vector<int> Widths(const std::vector<ModuleItem>& items)
{
    std::vector<int> widths;
    for (const ModuleItem& item : items)
        widths.push_back(item.width);
    return widths;
}

} // namespace

TEST(ModuleItemSizes, WaveBlendVisualShrinksToItsFirstThreeTiles)
{
    // Three default tiles outside the visual module's controls: 82 + 6 + 82 + 6 + 82 = 258, raised to 260.
    const ModulePanelRecord three = Module("SUBTRACTIVE", "Waveform mix", {2, 3, 4, 7, 8, 9}, kWaveBlendModule, {2, 3, 4});
    const std::vector<ModuleItem> items = ModuleItemSizes(three, 600);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].visual);
    EXPECT_EQ(items[0].id, kestrune::dsp::kNoControl);
    EXPECT_EQ(items[0].width, 260);
    EXPECT_EQ(items[0].height, 184);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(items[i].visual);
        EXPECT_EQ(items[i].width, 82);
        EXPECT_EQ(items[i].height, 90);
    }
    EXPECT_EQ(items[1].id, 7);

    const ModulePanelRecord one = Module("SUBTRACTIVE", "Waveform mix", {2, 7}, kWaveBlendModule, {2});
    EXPECT_EQ(Widths(ModuleItemSizes(one, 600)), (std::vector<int>{330, 82}));
    const ModulePanelRecord envelope = Module("FM", "Amp envelope", {96, 7}, kEnvelopeModule, {96});
    EXPECT_EQ(Widths(ModuleItemSizes(envelope, 600)), (std::vector<int>{280, 82}));
}

TEST(ModuleItemSizes, VisualWidthIsBoundedByTheModuleWidth)
{
    // Three resized tiles 200 wide give s = 612; the module width 400 caps it at 380, and never below 200.
    ModulePanelRecord panel = Module("FM", "Amp envelope", {}, kEnvelopeModule, {96});
    for (kestrune::dsp::ControlId id : {7, 8, 9, 10})
        panel.tiles.push_back({id, 200, 148});
    EXPECT_EQ(ModuleItemSizes(panel, 400)[0].width, 380);
    EXPECT_EQ(ModuleItemSizes(panel, 100)[0].width, 200);
    EXPECT_EQ(ModuleItemSizes(panel, 2000)[0].width, 612);
}

TEST(ModuleItemSizes, OscillatorTilesShareTheWidthAndComeInLevelTuneFineOrder)
{
    struct Case { int width; int itemWidth; };
    for (Case c : {Case{400, 90}, {200, 88}, {500, 100}, {0, 88}}) {
        const std::vector<ModuleItem> items =
            ModuleItemSizes(Module("SUBTRACTIVE", "Oscillator 1", {7, 160, 158, 159}), c.width);
        EXPECT_EQ(Widths(items), std::vector<int>(4, c.itemWidth)) << c.width;
        std::vector<kestrune::dsp::ControlId> order;
        for (const ModuleItem& item : items)
            order.push_back(item.id);
        EXPECT_EQ(order, (Ids{158, 159, 160, 7}));
    }
    // Only four default tiles of an "Oscillator 1" or "Oscillator 2" module share the width.
    EXPECT_EQ(Widths(ModuleItemSizes(Module("SUBTRACTIVE", "Oscillator 2", {161, 162, 163}), 400)),
              (std::vector<int>{82, 82, 82}));
    EXPECT_EQ(Widths(ModuleItemSizes(Module("SUBTRACTIVE", "Oscillator 3", {7, 8, 9, 10}), 400)),
              (std::vector<int>(4, 82)));
    ModulePanelRecord resized = Module("SUBTRACTIVE", "Oscillator 2", {162, 163, 164});
    resized.tiles.insert(resized.tiles.begin(), {161, 150, 160});
    EXPECT_EQ(Widths(ModuleItemSizes(resized, 400)), (std::vector<int>{150, 82, 82, 82}));
}

TEST(ModuleItemSizes, MacroTilesAreLargerAndVisualControlsGetNoTile)
{
    ModulePanelRecord panel = Module("FM", "Macros", {177, 96, 178}, kEnvelopeModule, {96});
    panel.tiles.push_back({179, 140, 120});
    const std::vector<ModuleItem> items = ModuleItemSizes(panel, 800);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].id, 177);
    EXPECT_EQ(items[1].width, 160);
    EXPECT_EQ(items[1].height, 144);
    EXPECT_EQ(items[2].id, 178);
    EXPECT_EQ(items[3].width, 140);
    EXPECT_EQ(items[3].height, 120);
}

TEST(PreferredModuleWidth, ByTitlePageAndItems)
{
    const std::vector<ModulePanelRecord> panels = {
        Module("FM", "Oscillator 1"),                                            // 0
        Module("FM", "Operator 3", {32}),                                        // 1
        Module("FM", "Operator routing", {46}, kFmRoutingModule, {46}),          // 2: an "Operator " title
        Module("FM", "Filter envelope", {102}),                                  // 3
        Module("FM", "Amp envelope", {96}),                                      // 4
        Module("FM", "Filter", {100}),                                           // 5
        Module("FM", "Level and sends", {74}),                                   // 6
        Module("FM", "Output", {7, 8, 9, 10, 11}),                               // 7: 82 x 5 + 24 + 20 = 454
        Module("FM", "Operator", {7}),                                           // 8: one tile, 138
        Module("FM", "Harmonics", {58}, kAdditiveSpectrumModule, {58, 59, 60, 61, 62}), // 9: 290 + 16 + 20
        Module("FM", "Wavetable", {202}, kWavetableModule, {202}),              // 10: at least 260
        Module("FM", "Chorus"),                                                  // 11: no items, 138
        Module("FM", "Routing", {}, kFmRoutingModule, {46}),                     // 12
    };
    const SectionPage fm = Page(panels, "FM", 1000);
    struct Case { int index; int width; };
    for (Case c : {Case{0, 246}, {1, 215}, {2, 215}, {12, 224}, {3, 186}, {4, 170}, {5, 170}, {6, 120}, {7, 450}, {8, 138},
                   {9, 326}, {10, 260}, {11, 138}})
        EXPECT_EQ(PreferredModuleWidth(fm, c.index), c.width) << panels[static_cast<std::size_t>(c.index)].group;

    // The FM titles are measured by their items on any other page.
    std::vector<ModulePanelRecord> classic = panels;
    for (ModulePanelRecord& panel : classic)
        panel.section = "SUBTRACTIVE";
    const SectionPage subtractive = Page(classic, "SUBTRACTIVE", 1000);
    EXPECT_EQ(PreferredModuleWidth(subtractive, 0), 246);
    EXPECT_EQ(PreferredModuleWidth(subtractive, 1), 138);
    EXPECT_EQ(PreferredModuleWidth(subtractive, 2), 260);
    EXPECT_EQ(PreferredModuleWidth(subtractive, 6), 138);
}

TEST(PreferredModuleWidth, ResizedTilesWidenTheirModule)
{
    // The first tile with an id among all panels decides whether it counts as resized.
    std::vector<ModulePanelRecord> panels = {ModuleWithTile("SUBTRACTIVE", "Character", 77, 400, 148),
                                             Module("SUBTRACTIVE", "Unison", {137, 138}),
                                             ModuleWithTile("SUBTRACTIVE", "Vibrato", 186, 128, 200)};
    const SectionPage page = Page(panels, "SUBTRACTIVE", 1000);
    EXPECT_EQ(PreferredModuleWidth(page, 0), 420);
    EXPECT_EQ(PreferredModuleWidth(page, 1), 190);
    EXPECT_EQ(PreferredModuleWidth(page, 2), 148);
    // A resized tile taller than wide keeps the automatic width when that is larger.
    panels[0].tiles[0] = {77, 100, 300};
    EXPECT_EQ(PreferredModuleWidth(Page(panels, "SUBTRACTIVE", 1000), 0), 138);
}

TEST(LayoutBoardRows, ItemsWrapInsideABoxAndBoxesWrapAcrossTheWidth)
{
    // Two items 300 wide: the automatic width is 320 and the second item wraps to a new line.
    FlowLayout narrow = LayoutBoardRows(1000, {FlowBox{0, 0, {{300, 90}, {300, 90}}}}, 32, 58, 90);
    ASSERT_EQ(narrow.boxes.size(), 1u);
    EXPECT_EQ(narrow.boxes[0].bounds, Rect(0, 0, 320, 32 + 90 + 6 + 90 + 10));
    EXPECT_EQ(narrow.boxes[0].items, (std::vector<Rect>{{10, 32, 300, 90}, {10, 128, 300, 90}}));
    EXPECT_EQ(narrow.height, 228);

    FlowLayout wide = LayoutBoardRows(1000, {FlowBox{700, 0, {{300, 90}, {300, 90}}}}, 32, 58, 90);
    EXPECT_EQ(wide.boxes[0].items, (std::vector<Rect>{{10, 32, 300, 90}, {316, 32, 300, 90}}));
    // The custom width is capped by the page width, which is never below 120.
    EXPECT_EQ(LayoutBoardRows(500, {FlowBox{700, 0, {}}}, 32, 58, 90).boxes[0].bounds.getWidth(), 500);
    EXPECT_EQ(LayoutBoardRows(10, {FlowBox{700, 0, {}}}, 32, 58, 90).boxes[0].bounds.getWidth(), 120);

    // Boxes go side by side 10 apart and wrap below the tallest box of the row.
    FlowLayout rows = LayoutBoardRows(600, {FlowBox{250, 300, {}}, FlowBox{250, 0, {}}, FlowBox{250, 0, {}}}, 6, 100, 112);
    EXPECT_EQ(rows.boxes[0].bounds, Rect(0, 0, 250, 300));
    EXPECT_EQ(rows.boxes[1].bounds, Rect(260, 0, 250, 16));
    EXPECT_EQ(rows.boxes[2].bounds, Rect(0, 310, 250, 16));
    EXPECT_EQ(rows.height, 326);
}

TEST(LayoutBoardRows, SizesAreHeldToTheBoardFileLimits)
{
    // Item widths count for the automatic width only within 100..600; items are at least the
    // minimum, at most the box width less 20 and 360 high; box heights are held to 0..1800.
    FlowLayout layout = LayoutBoardRows(
        2000, {FlowBox{0, 5000, {{900, 900}, {10, 10}}}, FlowBox{0, -40, {{50, 50}}}}, 6, 100, 112);
    EXPECT_EQ(layout.boxes[0].bounds, Rect(0, 0, 620, 1800));
    EXPECT_EQ(layout.boxes[0].items, (std::vector<Rect>{{10, 6, 600, 360}, {10, 372, 100, 112}}));
    EXPECT_EQ(layout.boxes[1].bounds, Rect(630, 0, 154, 6 + 112 + 10));
    EXPECT_EQ(layout.boxes[1].items, (std::vector<Rect>{{640, 6, 100, 112}}));
}
