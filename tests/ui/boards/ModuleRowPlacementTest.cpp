/*
 * Checks the coordinates of modules placed row by row on one section page. ArrangeSpecialRow
 * handles the rows that have a fixed template and returns no value for others; PlaceDefaultRow
 * shares the page width by DefaultRowWidths; PlaceModuleRows stacks rows and returns the section
 * height. The placing calls write bounds and items into a shared result by panel index, which the
 * tests read back through Placing. Recurring measures are 12 between modules, 6 between items, 10
 * at the sides and foot of a module and 32 down to its first item.
 */
#include "ArrangementFixtures.h"

#include "ui/boards/ModuleRowPlacement.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;
using namespace kestrune::desktop::testing;

namespace {

// One section page placed at the origin, with its result.
struct Placing {
    // Must stay declared before page: members are initialised in this order, and page is built
    // from panels after records has been moved from.
    std::vector<ModulePanelRecord> panels;
    SectionPage page;
    ModuleArrangement result;

    Placing(std::vector<ModulePanelRecord> records, const std::string& section, int width, bool customised = false,
            bool sourceRack = false)
        : panels(std::move(records)), page(Page(panels, section, width, customised, sourceRack))
    {
        // The placing calls write by panel index, so there has to be a slot for each panel before
        // the first call.
        result.panels.resize(panels.size());
    }
    // Placements made through the context land in this object's result, so the Placing must
    // outlive it and a second call on the same index replaces the first.
    PlacementContext Context() { return {page, result, 0, 0}; }
    Rect Bounds(int index) const { return result.panels[static_cast<std::size_t>(index)].bounds; }
    const std::vector<Rect>& Items(int index) const { return result.panels[static_cast<std::size_t>(index)].items; }
};

std::vector<ModulePanelRecord> OperatorModules(const char* section)
{
    std::vector<ModulePanelRecord> panels;
    for (int n = 0; n < 4; ++n) {
        // Operators lie seven ids apart: operator 3 starts at 18 + 14 = 32, with dials 32, 33 and
        // 34 and control 35 in its graph. Each module thus has four items, the graph first.
        const auto first = static_cast<kestrune::dsp::ControlId>(18 + 7 * n);
        panels.push_back(Module(section, "Operator " + std::to_string(n + 1),
                                {first, static_cast<kestrune::dsp::ControlId>(first + 1),
                                 static_cast<kestrune::dsp::ControlId>(first + 2)},
                                kEnvelopeModule, {static_cast<kestrune::dsp::ControlId>(first + 3)}));
    }
    return panels;
}

} // namespace

TEST(ModuleRowPlacement, OscillatorTemplateAt1000)
{
    Placing p({Module("SUBTRACTIVE", "Oscillator 1", {7, 158, 159, 160}), Module("SUBTRACTIVE", "Oscillator 2", {161, 162}),
               Module("SUBTRACTIVE", "Waveform mix", {2, 3, 4, 5, 6}, kWaveBlendModule, {2, 3, 4, 5, 6}),
               Module("SUBTRACTIVE", "Amp envelope", {85, 86, 87, 88}, kEnvelopeModule, {85, 86, 87, 88})},
              "SUBTRACTIVE", 1000);
    // c = 976, e = 370, f = 361, hh = 124.
    EXPECT_EQ(ArrangeSpecialRow(p.Context(), {0, 1, 2, 3}, 0), 260);
    // Three columns and two gaps of 12 fill the page: 370 + 361 + 245 = 976. The oscillators share
    // the first column, (260 - 12) / 2 = 124 high, so the second starts at 136.
    EXPECT_EQ(p.Bounds(0), Rect(0, 0, 370, 124));
    EXPECT_EQ(p.Bounds(1), Rect(0, 136, 370, 124));
    EXPECT_EQ(p.Bounds(2), Rect(382, 0, 361, 260));
    EXPECT_EQ(p.Bounds(3), Rect(755, 0, 245, 260));
    // Four oscillator dials in one grid row; two dials of oscillator 2 share its width.
    EXPECT_EQ(p.Items(0).size(), 4u);
    // The inner width is 370 - 20 = 350; less three gaps of 6 and split in four it gives 83. The
    // height is 124 - 32 - 10 = 82.
    EXPECT_EQ(p.Items(0)[3], Rect(10 + 3 * (83 + 6), 32, 83, 82));
    // With two dials the split is (350 - 6) / 2 = 172, and y is 136 + 32 = 168.
    EXPECT_EQ(p.Items(1), (std::vector<Rect>{{10, 168, 172, 82}, {188, 168, 172, 82}}));
    // All four controls belong to the graph, so it is the only item and fills the module: 245 - 20
    // wide, 260 - 42 high.
    EXPECT_EQ(p.Items(3), (std::vector<Rect>{{765, 32, 225, 218}}));

    // Below 800, or on the wavetable page, the row is not a template.
    Placing narrow(p.panels, "SUBTRACTIVE", 799);
    EXPECT_EQ(ArrangeSpecialRow(narrow.Context(), {0, 1, 2, 3}, 0), std::nullopt);
    // The section must be changed on each panel, since a page takes as members only the panels of
    // its own section.
    std::vector<ModulePanelRecord> moved = p.panels;
    for (ModulePanelRecord& panel : moved)
        panel.section = "WAVETABLE";
    Placing wavetable(moved, "WAVETABLE", 1000);
    EXPECT_EQ(ArrangeSpecialRow(wavetable.Context(), {0, 1, 2, 3}, 0), std::nullopt);
}

TEST(ModuleRowPlacement, FmOperatorRowAt800)
{
    std::vector<ModulePanelRecord> panels = OperatorModules("FM");
    panels.push_back(Module("FM", "Amp envelope", {96, 97, 98, 99}, kEnvelopeModule, {96, 97, 98, 99}));
    panels.push_back(Module("FM", "Operator routing", {46, 47}, kFmRoutingModule, {46, 47}));
    Placing p(panels, "FM", 800);
    // b = 752, R = 172 raised to 208, B = 544.
    EXPECT_EQ(ArrangeSpecialRow(p.Context(), {0, 1, 2, 3, 4, 5}, 0), 260);
    // Five columns leave 800 - 4 x 12 = 752. The last column takes 208 and each operator 544 / 4 =
    // 136, so they start 148 apart.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.Bounds(i), Rect(148 * i, 0, 136, 260)) << i;
    EXPECT_EQ(p.Bounds(4), Rect(592, 0, 208, 124));
    EXPECT_EQ(p.Bounds(5), Rect(592, 136, 208, 124));
    // The operator's graph beside a column of three dials; d = 48, a1 = 70, a2 = 140.
    EXPECT_EQ(p.Items(1), (std::vector<Rect>{{148 + 60, 34, 68, 218}, {156, 34, 48, 70}, {156, 108, 48, 70},
                                             {156, 182, 48, 70}}));
    // Low envelope and routing modules keep their graphs under a smaller title.
    EXPECT_EQ(p.Items(4), (std::vector<Rect>{{602, 24, 188, 98}}));
    // The smaller title takes 24 and the foot 2, which leaves 124 - 26 = 98 for the graph.
    EXPECT_EQ(p.Items(5), (std::vector<Rect>{{602, 160, 188, 98}}));
}

TEST(ModuleRowPlacement, PlaceModuleFillsOrGridsItsItems)
{
    Placing p({Module("FM", "Filter", {100, 101}, kFilterModule, {100, 101}),
               Module("FM", "Amp envelope", {96}, kEnvelopeModule, {96}),
               Module("FM", "Character", {7, 8, 9, 10, 11}), Module("ADDITIVE", "Harmonics", {7, 8, 9, 10, 11}),
               Module("FM", "Empty")},
              "FM", 1000);
    // The last argument is added to y, so the frame starts at 20 + 100 = 120. The argument before
    // it is the column count, which has no effect on a module with a single graph.
    PlaceModule(p.Context(), 0, 50, 20, 300, 200, 1, 100);
    EXPECT_EQ(p.Bounds(0), Rect(50, 120, 300, 200));
    EXPECT_EQ(p.Items(0), (std::vector<Rect>{{60, 152, 280, 158}}));
    PlaceModule(p.Context(), 1, 0, 0, 200, 120, 1, 0);
    EXPECT_EQ(p.Items(1), (std::vector<Rect>{{10, 24, 180, 94}}));
    // At 141 the full title is back: 141 - 42 = 99 for the graph, against 120 - 26 = 94 above.
    PlaceModule(p.Context(), 1, 0, 0, 200, 141, 1, 0);
    EXPECT_EQ(p.Items(1), (std::vector<Rect>{{10, 32, 180, 99}}));

    // Five items in two columns: three grid rows, the last row's single item as wide as the module allows.
    PlaceModule(p.Context(), 2, 0, 0, 300, 300, 2, 0);
    ASSERT_EQ(p.Items(2).size(), 5u);
    // Columns are (280 - 6) / 2 = 137 wide. Three rows share 300 - 42 = 258 less two gaps of 6, so
    // each is 82 high and they start at 32, 120 and 208.
    EXPECT_EQ(p.Items(2)[0], Rect(10, 32, 137, 82));
    EXPECT_EQ(p.Items(2)[3], Rect(153, 120, 137, 82));
    EXPECT_EQ(p.Items(2)[4], Rect(10, 208, 280, 82));
    // A source rack's harmonics keep the column width in their last row.
    Placing rack(p.panels, "ADDITIVE", 1000, false, true);
    PlaceModule(rack.Context(), 3, 0, 0, 300, 300, 2, 0);
    EXPECT_EQ(rack.Items(3)[4], Rect(10, 208, 137, 82));
    // A module without items still gets its frame, even with three columns asked for.
    PlaceModule(p.Context(), 4, 5, 6, 70, 80, 3, 0);
    EXPECT_EQ(p.Bounds(4), Rect(5, 6, 70, 80));
    EXPECT_TRUE(p.Items(4).empty());
}

TEST(ModuleRowPlacement, DefaultRowWidthsShareThePage)
{
    struct Case { int first; int second; int width; std::vector<int> widths; };
    // Two modules share the width less 12. At 1012 that is 1000: 200 and 300 both fit an even 500,
    // while 600 does not, so the spare 100 is split onto the preferred widths. At 700 only 688 is
    // left for 900, and the preferred widths stand although they overrun. At 1013 the odd pixel
    // goes to the last module.
    for (const Case& c : {Case{200, 300, 1012, {500, 500}}, {600, 300, 1012, {650, 350}}, {600, 300, 700, {600, 300}},
                          {200, 300, 1013, {500, 501}}}) {
        // A resized tile makes its module prefer the tile width plus 20, so taking 20 off here
        // gives exactly the preferred width named in the case.
        Placing p({ModuleWithTile("VOICE", "A", 7, c.first - 20, 148), ModuleWithTile("VOICE", "B", 8, c.second - 20, 148)},
                  "VOICE", c.width);
        EXPECT_EQ(DefaultRowWidths(p.page, {0, 1}), c.widths) << c.first << " " << c.second << " at " << c.width;
    }
    // An FM operator row keeps the preferred widths and shares out only what is left: 1000 - 2 x 215 - 12.
    Placing fm(OperatorModules("FM"), "FM", 1012);
    EXPECT_EQ(DefaultRowWidths(fm.page, {0, 1}), (std::vector<int>{215 + 285, 215 + 285}));
    // An operator alone in its row gets the whole page, with no gap to take off.
    EXPECT_EQ(DefaultRowWidths(fm.page, {0}), (std::vector<int>{1012}));
    // A lone macro module on the classic page is as wide as its dials, at least 220.
    Placing macros({Module("SUBTRACTIVE", "Macros", {177, 178, 179}), Module("SUBTRACTIVE", "Macros", {177})},
                   "SUBTRACTIVE", 1000);
    // Macro dials are 160 wide with 6 between, plus 20 for the sides: 3 x 166 + 14 = 512. One dial
    // would give 180, which the lower limit raises to 220.
    EXPECT_EQ(DefaultRowWidths(macros.page, {0}), (std::vector<int>{14 + 3 * 166}));
    EXPECT_EQ(DefaultRowWidths(macros.page, {1}), (std::vector<int>{220}));
}

TEST(ModuleRowPlacement, DefaultRowNeverGivesLessThan120)
{
    Placing p({Module("VOICE", "A", {7, 8, 9, 10}), Module("VOICE", "B", {7, 8, 9, 10}), Module("VOICE", "C", {7, 8, 9, 10})},
              "VOICE", 300);
    // After two gaps, 276 remain, or 92 for each module. The limit of 120 wins, so the modules
    // start 132 apart and the row ends at 384, beyond the page width of 300. They never overlap to
    // fit.
    PlaceDefaultRow(p.Context(), {0, 1, 2}, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.Bounds(i).getX(), 132 * i);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.Bounds(i).getWidth(), 120);
}

TEST(ModuleRowPlacement, DefaultRowModulesShareTheRowHeight)
{
    // A one-graph module grows its graph with the row; a module of dials only grows its frame.
    Placing p({Module("VOICE", "Filter", {9, 10}, kFilterModule, {9, 10}), Module("VOICE", "Unison", {137, 138})},
              "VOICE", 800);
    // The return value is the height of the row alone; the 30 passed in moves the bounds but is
    // not counted.
    EXPECT_EQ(PlaceDefaultRow(p.Context(), {0, 1}, 30), 32 + 184 + 10);
    EXPECT_EQ(p.Bounds(0), Rect(0, 30, 394, 226));
    EXPECT_EQ(p.Items(0), (std::vector<Rect>{{10, 62, 374, 184}}));
    EXPECT_EQ(p.Bounds(1), Rect(406, 30, 394, 226));
    // The dial keeps its 90 although the frame was stretched to 226 by the filter's graph.
    EXPECT_EQ(p.Items(1)[0].getHeight(), 90);
}

TEST(ModuleRowPlacement, ModuleInRowTakesItsPageShape)
{
    Placing fm(OperatorModules("FM"), "FM", 1000);
    // In a row an operator is 266 high, and its items are those of OperatorModuleLayout as long as
    // the width allows.
    EXPECT_EQ(LayoutModuleInRow(fm.page, {0}, 0, 250).items, OperatorModuleLayout(250, 266).items);
    EXPECT_NE(LayoutModuleInRow(fm.page, {0}, 0, 194).items, OperatorModuleLayout(194, 266).items);
    // An operator too narrow for its own layout: graph 162 high, dials 82 high in one line.
    const PanelPlacement narrow = LayoutModuleInRow(fm.page, {0}, 0, 194);
    // The graph spans 194 - 20 = 174. The dials follow at 32 + 162 + 6 = 200, each a third of that
    // width: 174 / 3 = 58, with no gap between.
    EXPECT_EQ(narrow.items.front(), Rect(10, 32, 174, 162));
    EXPECT_EQ(narrow.items[1], Rect(10, 200, 58, 82));

    Placing classic({Module("SUBTRACTIVE", "Filter", {89}), Module("SUBTRACTIVE", "Character", {77, 81}),
                     Module("SUBTRACTIVE", "Oscillator 2", {161, 162, 163}), Module("SUBTRACTIVE", "Macros", {177, 178})},
                    "SUBTRACTIVE", 1000);
    // Beside the filter the character dials stand in one column; oscillators use two.
    const PanelPlacement character = LayoutModuleInRow(classic.page, {0, 1}, 1, 300);
    EXPECT_EQ(character.items, (std::vector<Rect>{{10, 32, 280, 90}, {10, 128, 280, 90}}));
    const PanelPlacement alone = LayoutModuleInRow(classic.page, {1}, 1, 300);
    EXPECT_EQ(alone.items, (std::vector<Rect>{{10, 32, 137, 90}, {153, 32, 137, 90}}));
    const PanelPlacement oscillator = LayoutModuleInRow(classic.page, {2}, 2, 400);
    EXPECT_EQ(oscillator.items.size(), 3u);
    // The third dial starts a second line at 32 + 90 + 6 = 128 and keeps the column width (380 -
    // 6) / 2 = 187. It is not widened as PlaceModule widens a last single item.
    EXPECT_EQ(oscillator.items[2], Rect(10, 128, 187, 90));
    const PanelPlacement macros = LayoutModuleInRow(classic.page, {3}, 3, 400);
    // Macro dials are taller in a row than the 90 of the other dials here.
    EXPECT_EQ(macros.items[0].getHeight(), 116);
}

TEST(ModuleRowPlacement, RowsStackByTheGapOr4UnderTheirOperators)
{
    std::vector<ModulePanelRecord> panels = {Module("FM", "Operator 1", {18}), Module("FM", "Operator 2", {25}),
                                             Module("FM", "Modulation into operator 1", {46}),
                                             Module("FM", "Modulation into operator 2", {49})};
    Placing partners(panels, "FM", 600);
    const int height = PlaceModuleRows(partners.Context(), {{0, 1}, {2, 3}}, 12);
    const int first = partners.Bounds(0).getHeight();
    // The small gap needs each modulation module to stand directly under the operator it feeds, on
    // a page that is not customised. The two boards below break one condition each and get 12
    // again.
    EXPECT_EQ(partners.Bounds(2).getY(), first + 4);
    // The 12 and the 40 count only towards the returned height. The bounds start at 0 and do not
    // include them.
    EXPECT_EQ(height, 12 + first + 4 + partners.Bounds(2).getHeight() + 12 - 12 + 40);

    Placing swapped(panels, "FM", 600);
    PlaceModuleRows(swapped.Context(), {{0, 1}, {3, 2}}, 12);
    EXPECT_EQ(swapped.Bounds(3).getY(), first + 12);
    Placing customised(panels, "FM", 600, true);
    PlaceModuleRows(customised.Context(), {{0, 1}, {2, 3}}, 12);
    EXPECT_EQ(customised.Bounds(2).getY(), customised.Bounds(0).getHeight() + 12);
}

TEST(ModuleRowPlacement, SectionHeightAddsTheMarginOnceAndTheHeader)
{
    ModulePanelRecord sized = Module("VOICE", "Unison");
    sized.customSize = std::pair{200, 150};
    Placing board({sized}, "VOICE", 1000, true);
    // The custom height of 150 gives 12 + 150 + 40 = 202 on a board. A source rack has no header,
    // and with a margin of 0 the height is that of the module itself.
    EXPECT_EQ(PlaceModuleRows(board.Context(), {{0}}, 12), 12 + 150 + 12 - 12 + 40);
    Placing rack({sized}, "VOICE", 1000, true, true);
    EXPECT_EQ(PlaceModuleRows(rack.Context(), {{0}}, 0), 150);
    // Without rows the margin is dropped too: a board section is its header of 40, not 52, and a
    // rack section is 0 high.
    EXPECT_EQ(PlaceModuleRows(board.Context(), {}, 12), 40);
    EXPECT_EQ(PlaceModuleRows(rack.Context(), {}, 0), 0);
}

TEST(ModuleRowPlacement, OperatorLayoutAtItsClampedDialWidth)
{
    struct Case { int w; int d; };
    // The dial width is held between 48 and 76. At 250 it is a quarter of the width, 62; a quarter
    // of 100 is too small and of 400 too large.
    for (Case c : {Case{100, 48}, {250, 62}, {400, 76}}) {
        const PanelPlacement layout = OperatorModuleLayout(c.w, 266);
        // The layout is made at the origin, so a caller has to move it to its place. The graph
        // takes what the dials leave: at 100 wide that is 100 - 48 - 20 = 32.
        EXPECT_EQ(layout.bounds, Rect(0, 0, c.w, 266));
        // a1 = 72, a2 = 144; the last dial ends where (3h - 150) / 3 puts it.
        EXPECT_EQ(layout.items, (std::vector<Rect>{{c.d + 12, 34, c.w - c.d - 20, 224}, {8, 34, c.d, 72},
                                                   {8, 110, c.d, 72}, {8, 186, c.d, 72}}))
            << c.w;
    }
}
