/*
 * Compares the rectangles that ArrangeSourceModules computes with numbers written out by hand.
 * Most requests come from RequestForPinned with a set of control ids, and some are then altered,
 * for instance with a closed section or a custom size. The placements in the result have the same
 * order as the panels in the request, so an index from PanelIndex serves for both. Arranged keeps
 * the two together and takes margin and header off, so that its tables start at 0, 0.
 */
#include "ArrangementFixtures.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;
using namespace kestrune::desktop::testing;

namespace {

// The order of the members matters: request is initialised first, and result is computed from it
// because the parameter has been moved from by then.
struct Arranged {
    ModuleArrangementRequest request;
    ModuleArrangement result;

    Arranged(ModuleArrangementRequest r, int width) : request(std::move(r)), result(ArrangeSourceModules(request, width)) {}

    // A module's rectangle relative to the page origin of its section (margin, frame top + header).
    Rect Relative(const std::string& section, const std::string& group, int margin = 12, int header = 40) const
    {
        const int index = PanelIndex(request, section, group);
        EXPECT_GE(index, 0) << group;
        // The expectation above only records the failure; returning here keeps -1 from being used
        // as an index.
        if (index < 0)
            return {};
        int top = 0;
        for (const SectionFrame& frame : result.sections)
            if (frame.name == section)
                top = frame.bounds.getY();
        // With the defaults, a panel at 12, 40 in a section whose frame starts at 0 comes out as
        // 0, 0.
        return result.panels[static_cast<std::size_t>(index)].bounds.translated(-margin, -top - header);
    }
};

} // namespace

TEST(ArrangeSourceModules, MarginsAndPageWidths)
{
    struct Case { int width; bool rack; int x; int pageWidth; };
    // The margin is 12 but shrinks to keep the page at least 120 wide. Width 200 gives 200 - 24 =
    // 176. Width 130 leaves 10 to share, so 5 on each side. Width 125 leaves 5, halved to 2, and
    // the page gets 125 - 4 = 121. Below 120 the margin is 0 and the page is wider than the board.
    // A rack has no margin at any of its widths here.
    for (Case c : {Case{200, false, 12, 176}, {130, false, 5, 120}, {125, false, 2, 121}, {100, false, 0, 120},
                   {1000, true, 0, 1000}, {100, true, 0, 120}, {-50, false, 0, 120}}) {
        ModuleArrangementRequest request = RequestForPinned({137}, c.rack); // one small module fills its page
        const ModuleArrangement result = ArrangeSourceModules(request, c.width);
        ASSERT_EQ(result.panels.size(), 1u);
        EXPECT_EQ(result.panels[0].bounds.getX(), c.x) << c.width;
        EXPECT_EQ(result.panels[0].bounds.getWidth(), c.pageWidth) << c.width;
        EXPECT_EQ(result.panels[0].bounds.getY(), c.rack ? 0 : 40) << c.width;
        // For width -50 the frame is 0 wide, although the page inside keeps its 120.
        EXPECT_EQ(result.sections[0].bounds.getWidth(), std::max(c.width, 0)) << c.width; // the full width
    }
}

TEST(ArrangeSourceModules, SectionsStackWithTheirHeadersAndStoredBottoms)
{
    EXPECT_EQ(ArrangeSourceModules({}, 800).height, 0);
    // Without sections each panel still gets a placement, an empty one, so that indices keep
    // matching the request.
    ModuleArrangementRequest none = RequestForPinned({85, 137});
    none.sections.clear();
    const ModuleArrangement unarranged = ArrangeSourceModules(none, 800);
    EXPECT_EQ(unarranged.height, 0);
    EXPECT_TRUE(unarranged.sections.empty());
    ASSERT_EQ(unarranged.panels.size(), 2u);
    for (const PanelPlacement& panel : unarranged.panels) {
        EXPECT_TRUE(panel.bounds.isEmpty());
        EXPECT_TRUE(panel.items.empty());
    }

    ModuleArrangementRequest request = RequestForPinned({85, 137, 146});
    ASSERT_EQ(request.sections.size(), 3u); // SUBTRACTIVE, VOICE, FX
    request.sections[1].open = false;
    request.sections[2].layoutBottom = 500;
    const ModuleArrangement result = ArrangeSourceModules(request, 800);
    ASSERT_EQ(result.sections.size(), 3u);
    const Rect first = result.sections[0].bounds;
    EXPECT_EQ(result.sections[0].name, "SUBTRACTIVE");
    // A closed section keeps just its header of 40, placed 12 below the section before it.
    EXPECT_EQ(result.sections[1].bounds, Rect(0, first.getBottom() + 12, 800, 40));
    EXPECT_TRUE(result.panels[1].bounds.isEmpty());
    // 64 is the gap of 12, the closed header of 40 and another gap of 12. The stored bottom of 500
    // replaces the height of the modules, with the header above it and 12 below.
    EXPECT_EQ(result.sections[2].bounds, Rect(0, first.getBottom() + 64, 800, 40 + 500 + 12));
    EXPECT_EQ(result.height, result.sections[2].bounds.getBottom());

    // While the layout is edited the closed section is arranged in full; a rack has no header.
    request.layoutEditing = true;
    EXPECT_FALSE(ArrangeSourceModules(request, 800).panels[1].bounds.isEmpty());
    request.sourceRack = true;
    // Of the 552 above, the rack drops the header of 40 and the 12 at the bottom.
    EXPECT_EQ(ArrangeSourceModules(request, 800).sections[2].bounds.getHeight(), 500);
}

TEST(ArrangeSourceModules, FmGrandRowOnAPerformanceBoard)
{
    // Width 1024 less two margins of 12 leaves a page of 1000.
    const Arranged a(RequestForPinned(FmSection()), 1024);
    ASSERT_EQ(a.result.sections.size(), 1u);
    // 612 is two rows of 300 with a gap of 12, followed by the bottom margin and the header.
    EXPECT_EQ(a.result.sections[0].bounds, Rect(0, 0, 1024, 12 + 612 + 40));
    struct Case { const char* group; Rect bounds; };
    // The columns add up to the page: two operators end at 468, the middle block runs from 480 to
    // 735, and the envelopes from 747 to 1000. The small modules split the middle block with the
    // same gap, 121 + 12 + 122 = 255 across and 182 + 12 + 106 = 300 down.
    for (const Case& c : {Case{"Operator 1", {0, 0, 228, 300}}, {"Operator 2", {240, 0, 228, 300}},
                          {"Operator 3", {0, 312, 228, 300}}, {"Operator 4", {240, 312, 228, 300}},
                          {"Character", {480, 0, 121, 182}}, {"Vibrato", {613, 0, 122, 182}},
                          {"Level and sends", {480, 194, 145, 106}}, {"Layer weight", {637, 194, 98, 106}},
                          {"Amp envelope", {747, 0, 253, 300}}, {"Filter", {480, 312, 255, 300}},
                          {"Filter envelope", {747, 312, 253, 300}}})
        EXPECT_EQ(a.Relative("FM", c.group), c.bounds) << c.group;
}

TEST(ArrangeSourceModules, ClassicRowsLineTheFilterEnvelopeUpUnderTheAmpEnvelope)
{
    const Arranged a(RequestForPinned(SubtractiveSection()), 1124); // page 1100
    struct Case { const char* group; Rect bounds; };
    // Both envelopes start at 830 and are 270 wide, ending at the page edge of 1100. The first row
    // is 124 + 12 + 124 = 260 high, so the second starts at 272, where the stacked pair fills 108
    // + 12 + 108 = 228.
    for (const Case& c : {Case{"Oscillator 1", {0, 0, 408, 124}}, {"Oscillator 2", {0, 136, 408, 124}},
                          {"Waveform mix", {420, 0, 398, 260}}, {"Amp envelope", {830, 0, 270, 260}},
                          {"Vibrato", {0, 272, 126, 228}}, {"Character", {138, 272, 143, 228}},
                          {"Layer weight", {293, 272, 209, 108}}, {"Level and sends", {293, 392, 209, 108}},
                          {"Filter", {514, 272, 304, 228}}, {"Filter envelope", {830, 272, 270, 228}}})
        EXPECT_EQ(a.Relative("SUBTRACTIVE", c.group), c.bounds) << c.group;
    EXPECT_EQ(a.result.height, 12 + 272 + 228 + 40);
}

TEST(ArrangeSourceModules, WavetableAdditiveAndWholeSoundTemplates)
{
    struct Case { const char* group; Rect bounds; };
    const Arranged wavetable(RequestForPinned(WavetableSection()), 1024);
    // Both columns end at 600: 440 + 12 + 148 on the left, 200 + 12 + 176 + 12 + 200 on the right.
    for (const Case& c : {Case{"Wavetable", {0, 0, 632, 440}}, {"Character", {0, 452, 310, 148}},
                          {"Level and sends", {322, 452, 310, 148}}, {"Amp envelope", {644, 0, 356, 200}},
                          {"Filter", {644, 212, 356, 176}}, {"Filter envelope", {644, 400, 356, 200}}})
        EXPECT_EQ(wavetable.Relative("WAVETABLE", c.group), c.bounds) << c.group;

    const Arranged additive(RequestForPinned(AdditiveSection()), 1024);
    // The vertical gaps differ from 12 in this template: Filter starts 9 below Vibrato, Character
    // 10 below Filter, and Filter envelope 5 below Amp envelope. These columns end at 492 and 490,
    // so Harmonics with 499 sets the row height.
    for (const Case& c : {Case{"Harmonics", {0, 0, 429, 499}}, {"Amp envelope", {687, 0, 313, 246}},
                          {"Vibrato", {441, 0, 234, 124}}, {"Filter", {441, 133, 234, 228}},
                          {"Filter envelope", {687, 251, 313, 239}}, {"Character", {441, 371, 128, 121}},
                          {"Layer weight", {581, 371, 94, 121}}})
        EXPECT_EQ(additive.Relative("ADDITIVE", c.group), c.bounds) << c.group;
    EXPECT_EQ(additive.Relative("ADDITIVE", "Level and sends").getY(), 499 + 12); // the next row

    const Arranged whole(RequestForPinned(WholeSoundSection()), 1024);
    // Two equal columns share the page: (1000 - 12) / 2 = 494, the second one starting at 506.
    EXPECT_EQ(whole.Relative("WHOLE SOUND", "Output character"), Rect(0, 0, 494, 12 + 222 + 32 + 10));
    EXPECT_EQ(whole.Relative("WHOLE SOUND", "Velocity response"), Rect(506, 0, 494, 132));
    EXPECT_EQ(whole.Relative("WHOLE SOUND", "Output").getPosition(), juce::Point<int>(506, 144));
    const int outputCharacter = PanelIndex(whole.request, "WHOLE SOUND", "Output character");
    // Items are in board coordinates, so margin and header are included. The width is 494 less 10
    // on each side, the height 276 less 32 above and 10 below.
    EXPECT_EQ(whole.result.panels[static_cast<std::size_t>(outputCharacter)].items,
              (std::vector<Rect>{{12 + 10, 40 + 32, 474, 234}}));
    EXPECT_EQ(whole.result.height, 12 + 12 + 264 + 40);
}

TEST(ArrangeSourceModules, CustomisedPagePacksModulesInTheirOwnOrderAndSizes)
{
    ModuleArrangementRequest request = RequestForPinned(SubtractiveSection());
    const int oscillator = PanelIndex(request, "SUBTRACTIVE", "Oscillator 2");
    // One custom size is enough to leave the template: at this same width the classic rows put
    // Oscillator 2 under Oscillator 1, not beside it.
    request.panels[static_cast<std::size_t>(oscillator)].customSize = std::pair{300, 400};
    const ModuleArrangement result = ArrangeSourceModules(request, 1124);
    const Rect custom = result.panels[static_cast<std::size_t>(oscillator)].bounds;
    EXPECT_EQ(custom.getWidth(), 300);
    EXPECT_EQ(custom.getHeight(), 400);
    // Member order: Oscillator 1, then Oscillator 2 right beside it, in the first row.
    const Rect first = result.panels[static_cast<std::size_t>(PanelIndex(request, "SUBTRACTIVE", "Oscillator 1"))].bounds;
    EXPECT_EQ(first.getY(), custom.getY());
    EXPECT_EQ(custom.getX(), first.getRight() + 12);

    // A resized macro tile does not make the page customised.
    ModuleArrangementRequest macro = RequestForPinned({7, 158, 159, 160, 161, 162, 2, 3, 4, 5, 6, 85, 86, 87, 88});
    const ModuleArrangement plain = ArrangeSourceModules(macro, 1024);
    // Added at the end, so panels[0] is the same module in both arrangements.
    macro.panels.push_back(ModuleWithTile("SUBTRACTIVE", "Macros", 177, 200, 200));
    const ModuleArrangement withMacro = ArrangeSourceModules(macro, 1024);
    EXPECT_EQ(withMacro.panels[0].bounds, plain.panels[0].bounds);
}

TEST(ArrangeSourceModules, CompactBoardsFlowTheirTiles)
{
    ModuleArrangementRequest request;
    request.compact = true;
    request.panels = {Module("", "", {7, 8}), ModuleWithTile("", "", 9, 50, 500)};
    request.panels[0].customSize = std::pair{200, 0};
    // A height of 40 lies below the minimum, and the tile expected below is 112 high.
    request.panels[0].tiles[1] = {8, 300, 40};
    const ModuleArrangement result = ArrangeSourceModules(request, 700);
    EXPECT_TRUE(result.sections.empty());
    ASSERT_EQ(result.panels.size(), 2u);
    // The first module fills the first row despite its custom width; tiles at least 100 x 112, at most 360 high.
    EXPECT_EQ(result.panels[0].bounds, Rect(0, 0, 700, 6 + 148 + 10));
    // The tiles start 10 from the side and 6 from the top, with 6 between them: 10 + 128 + 6 =
    // 144. The taller one, 148, sets the row height.
    EXPECT_EQ(result.panels[0].items, (std::vector<Rect>{{10, 6, 128, 148}, {144, 6, 300, 112}}));
    // The first module ends at 164 and the next row starts 10 lower. The tile of 50 x 500 is
    // brought to 100 x 360.
    EXPECT_EQ(result.panels[1].bounds, Rect(0, 174, 154, 6 + 360 + 10));
    EXPECT_EQ(result.panels[1].items, (std::vector<Rect>{{10, 180, 100, 360}}));
    EXPECT_EQ(result.height, 174 + 376);
}
