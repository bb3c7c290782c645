#include "ArrangementFixtures.h"

#include "ui/boards/ModuleRows.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;
using namespace kestrune::desktop::testing;

namespace {

using Rows = std::vector<ModuleRow>;

// Modules of one title class whose preferred width is 300 (a resized tile 280 wide).
std::vector<ModulePanelRecord> Wide(const char* section, std::initializer_list<const char*> titles, int tileWidth)
{
    std::vector<ModulePanelRecord> panels;
    kestrune::dsp::ControlId id = 7;
    for (const char* title : titles)
        panels.push_back(ModuleWithTile(section, title, id++, tileWidth, 148));
    return panels;
}

// The titles of the rows, for readable expectations.
std::vector<std::vector<std::string>> Titles(const SectionPage& page, const Rows& rows)
{
    std::vector<std::vector<std::string>> titles;
    for (const ModuleRow& row : rows) {
        titles.emplace_back();
        for (int index : row)
            titles.back().push_back(page.Title(index));
    }
    return titles;
}

std::vector<std::vector<std::string>> RowsOf(const ModuleArrangementRequest& request, const std::string& section, int width)
{
    SectionPage page = Page(request.panels, section, width, false, request.sourceRack);
    return Titles(page, BuildModuleRows(page));
}

} // namespace

TEST(ModuleRows, TitleClasses)
{
    struct Case { const char* title; int titleClass; };
    for (Case c : {Case{"Waveform mix", 0}, {"Operator 1", 2}, {"Operator routing", 2}, {"Operator", 0},
                   {"Modulation into operator 3", 3}, {"Reverb", 8}, {"Amp envelope", 4}, {"Shared amp envelope", 4},
                   {"Filter", 4}, {"Filter envelope", 4}, {"Shared filter", 4}, {"Vibrato", 6}, {"Layer weight", 6},
                   {"Analog drift", 6}, {"Macros", 6}, {"Output character", 6}, {"Level and sends", 7},
                   {"Output", 7}, {"Chorus", 8}, {"Delay", 8}, {"Oscillator 1", 0}, {"LFO 1", 0}, {"Harmonics", 0},
                   {"amp envelope", 0}})
        EXPECT_EQ(PanelTitleClass(c.title), c.titleClass) << c.title;
}

TEST(ModuleRows, DefaultRowsSpreadEachClassEvenly)
{
    struct Case {
        std::vector<ModulePanelRecord> panels;
        int width;
        std::vector<std::size_t> rowSizes;
    };
    const std::vector<Case> cases = {
        // Five small class-6 modules at capacity 3: two rows needed, three and two.
        {Wide("VOICE", {"Vibrato", "Character", "Layer weight", "Unison", "Macros"}, 128), 700, {3, 2}},
        {Wide("VOICE", {"Vibrato", "Character", "Layer weight", "Unison"}, 128), 700, {2, 2}},
        // Four class-6 modules of 300 at 1120: four do not fit, three would leave one alone.
        {Wide("VOICE", {"Vibrato", "Character", "Layer weight", "Unison"}, 280), 1120, {2, 2}},
        // Three class-4 modules of 400 at 900: two fit, one remains.
        {Wide("VOICE", {"Filter", "Amp envelope", "Shared filter"}, 380), 900, {2, 1}},
        {Wide("VOICE", {"Filter", "Amp envelope", "Shared filter"}, 380), 1300, {3}},
        {Wide("VOICE", {"Chorus", "Delay", "Reverb"}, 128), 699, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const SectionPage page = Page(c.panels, "VOICE", c.width);
        std::vector<std::size_t> sizes;
        for (const ModuleRow& row : DefaultModuleRows(page, page.members))
            sizes.push_back(row.size());
        EXPECT_EQ(sizes, c.rowSizes) << c.panels.size() << " modules at " << c.width;
    }
}

TEST(ModuleRows, DefaultRowsOrderClassesAndKeepOrderInsideOne)
{
    const std::vector<ModulePanelRecord> panels = {
        Module("VOICE", "Delay", {146}), Module("VOICE", "Operator routing", {46}), Module("VOICE", "Vibrato", {186}),
        Module("VOICE", "LFO 1", {154}), Module("VOICE", "Oscillator 1", {7}), Module("VOICE", "Operator 2", {25})};
    const SectionPage page = Page(panels, "VOICE", 500);
    EXPECT_EQ(Titles(page, DefaultModuleRows(page, page.members)),
              (std::vector<std::vector<std::string>>{
                  {"LFO 1"}, {"Oscillator 1"}, {"Operator routing"}, {"Operator 2"}, {"Vibrato"}, {"Delay"}}));
}

TEST(ModuleRows, RowHelpers)
{
    Rows rows = {{1, 2}, {3}, {4, 5}};
    RemovePanelsFromRows(rows, {3, 5, 9});
    EXPECT_EQ(rows, (Rows{{1, 2}, {4}}));

    // Greedy rows use each module's width capped by the page; one module always makes one row.
    const std::vector<ModulePanelRecord> panels = Wide("FX", {"A", "B", "C", "D"}, 380); // each prefers 400
    const SectionPage page = Page(panels, "FX", 850);
    Rows added;
    AddRowsThatFit(page, added, {0, 1});
    AddRowsThatFit(page, added, {0, 1, 2, 3});
    AddRowsThatFit(page, added, {});
    AddRowsThatFit(Page(panels, "FX", 300), added, {3});
    EXPECT_EQ(added, (Rows{{0, 1}, {0, 1}, {2, 3}, {3}}));

    EXPECT_EQ(FindPanelsByTitle(page, {"C", "A", "missing", "C"}), (std::vector<int>{2, 0, 2}));
}

TEST(ModuleRows, SubtractiveOscillatorsShareOneRowFrom800)
{
    const ModuleArrangementRequest request = RequestForPinned(SubtractiveSection());
    using T = std::vector<std::vector<std::string>>;
    EXPECT_EQ(RowsOf(request, "SUBTRACTIVE", 800),
              (T{{"Oscillator 1", "Oscillator 2", "Waveform mix", "Amp envelope"},
                 {"Vibrato", "Character", "Layer weight", "Level and sends"},
                 {"Filter", "Filter envelope"}}));
    // At 780 the four do not fit: the oscillators pair up, and so do the mix and the envelope.
    EXPECT_EQ(RowsOf(request, "SUBTRACTIVE", 780),
              (T{{"Oscillator 1", "Oscillator 2"}, {"Waveform mix", "Amp envelope"},
                 {"Vibrato", "Character", "Layer weight", "Level and sends"}, {"Filter", "Filter envelope"}}));
    // From 1050 the filter pair leads one lower row with the character modules.
    EXPECT_EQ(RowsOf(request, "SUBTRACTIVE", 1050)[1],
              (std::vector<std::string>{"Filter", "Filter envelope", "Vibrato", "Character", "Layer weight",
                                        "Level and sends"}));
}

TEST(ModuleRows, SubtractiveModulesNoRuleTakesFollowInDefaultRows)
{
    const ModuleArrangementRequest request = RequestForPinned({158, 161, 85, 86, 87, 88, 177, 7});
    // The unnamed macro's section is WHOLE SOUND; the LFO is MODULATION: only the classic source remains.
    using T = std::vector<std::vector<std::string>>;
    EXPECT_EQ(RowsOf(request, "SUBTRACTIVE", 1000), (T{{"Oscillator 1", "Oscillator 2", "Amp envelope"}}));
}

TEST(ModuleRows, FmPageRows)
{
    using T = std::vector<std::vector<std::string>>;
    const ModuleArrangementRequest full = RequestForPinned(FmSection());
    const std::vector<std::string> grand = {"Operator 1", "Operator 2", "Operator 3", "Operator 4", "Character",
                                            "Vibrato", "Level and sends", "Layer weight", "Amp envelope", "Filter",
                                            "Filter envelope"};
    EXPECT_EQ(RowsOf(full, "FM", 1000), (T{grand}));
    EXPECT_EQ(RowsOf(full, "FM", 999),
              (T{{"Operator 1", "Operator 2"}, {"Operator 3", "Operator 4"},
                 {"Character", "Vibrato", "Level and sends", "Layer weight"}, {"Amp envelope", "Filter", "Filter envelope"}}));

    // A source rack keeps the amounts in one routing module: the operator row with it, then the lower rows.
    const ModuleArrangementRequest rack = RequestForPinned(FmSection(), true);
    EXPECT_EQ(RowsOf(rack, "FM", 1050),
              (T{{"Operator 1", "Operator 2", "Operator 3", "Operator 4", "Amp envelope", "Operator routing"},
                 {"Filter", "Filter envelope", "Vibrato", "Character", "Layer weight", "Level and sends"}}));
    EXPECT_EQ(RowsOf(rack, "FM", 600)[0], (std::vector<std::string>{"Operator 1", "Operator 2"}));
    EXPECT_EQ(RowsOf(rack, "FM", 600)[2], (std::vector<std::string>{"Amp envelope", "Operator routing"}));

    // Operators without their envelopes alternate with their modulation modules.
    Ids amounts = {18, 25, 32, 39};
    for (int id = 46; id <= 56; ++id)
        amounts.push_back(static_cast<kestrune::dsp::ControlId>(id)); // 57 missing: the amounts stay apart
    const ModuleArrangementRequest apart = RequestForPinned(amounts);
    EXPECT_EQ(RowsOf(apart, "FM", 600),
              (T{{"Operator 1", "Operator 2"}, {"Modulation into operator 1", "Modulation into operator 2"},
                 {"Operator 3", "Operator 4"}, {"Modulation into operator 3", "Modulation into operator 4"}}));
    EXPECT_EQ(RowsOf(apart, "FM", 1120).size(), 2u);
}

TEST(ModuleRows, AdditiveWavetableAndWholeSoundLeadOrCloseTheirPage)
{
    using T = std::vector<std::string>;
    const ModuleArrangementRequest additive = RequestForPinned(AdditiveSection());
    EXPECT_EQ(RowsOf(additive, "ADDITIVE", 830)[0],
              (T{"Harmonics", "Amp envelope", "Vibrato", "Layer weight", "Filter", "Filter envelope", "Character"}));
    EXPECT_EQ(RowsOf(additive, "ADDITIVE", 829)[0].size(), 1u);

    const ModuleArrangementRequest wavetable = RequestForPinned(WavetableSection());
    EXPECT_EQ(RowsOf(wavetable, "WAVETABLE", 760)[0],
              (T{"Wavetable", "Character", "Amp envelope", "Filter", "Filter envelope", "Level and sends"}));
    EXPECT_NE(RowsOf(wavetable, "WAVETABLE", 759)[0].size(), 6u);

    const ModuleArrangementRequest whole = RequestForPinned(WholeSoundSection());
    EXPECT_EQ(RowsOf(whole, "WHOLE SOUND", 520).back(), (T{"Output character", "Velocity response", "Output"}));
    // Without its visual module the output character stays in its class rows.
    const ModuleArrangementRequest plain = RequestForPinned({0, 1, 141, 142});
    EXPECT_EQ(RowsOf(plain, "WHOLE SOUND", 1000),
              (std::vector<T>{{"Velocity response", "Output character"}, {"Output"}}));
}

TEST(ModuleRows, CustomisedPageKeepsMemberOrder)
{
    std::vector<ModulePanelRecord> panels = {Module("FM", "Filter", {100, 101}), Module("FM", "Operator 1", {18}),
                                             Module("FM", "Amp envelope", {96}), Module("FM", "Oscillator 1", {7})};
    panels[0].customSize = std::pair{500, 200};
    panels[2].customSize = std::pair{0, 300}; // no width given: measured by its items
    const SectionPage page = Page(panels, "FM", 800, true);
    // 500 | 138 (one tile: 20 + 88) and 120 fit in 800 with gaps; the fourth starts a new row.
    EXPECT_EQ(BuildModuleRows(page), (Rows{{0, 1, 2}, {3}}));
}
