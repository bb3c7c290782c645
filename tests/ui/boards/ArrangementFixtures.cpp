/*
 * Builds the requests for the arrangement tests out of plain control ids. RequestForPinned gets
 * the module paths for the pinned ids, collects the tiles of each path, lets VisualModule choose a
 * visual kind with its ids, and stores the outcome through Module. Functions such as FmSection
 * supply the id sets, and PanelIndex finds a panel again by its names. Page works on finished
 * panels instead and picks out the members of one section.
 */
#include "ArrangementFixtures.h"

#include "model/Patch.h"
#include "ui/boards/BoardOrder.h"
#include "ui/boards/BoardVocabulary.h"

#include <algorithm>
#include <numeric>

namespace kestrune::desktop::testing {
namespace {

// Both ends are included, so Range(46, 57) has 12 ids; last must not lie below first.
Ids Range(int first, int last)
{
    Ids ids(static_cast<std::size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), static_cast<dsp::ControlId>(first));
    return ids;
}

Ids Join(std::initializer_list<Ids> parts)
{
    Ids all;
    for (const Ids& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool Pinned(const Ids& pinned, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (std::find(pinned.begin(), pinned.end(), id) == pinned.end())
            return false;
    return true;
}

// The visual module a board gives a module path: complete envelopes, filters, the output
// character, the waveform mix, harmonics, wavetable and FM routing sets (no full FM rack).
std::pair<int, Ids> VisualModule(const BoardModuleContext& board, const juce::String& path, const Ids& pinned,
                                 const Ids& tilesOfPath)
{
    const auto pathOf = [&](int id) { return ModulePathOnBoard(board, static_cast<dsp::ControlId>(id)); };
    // Puts the ids of the visual first and adds the other tiles of the path, skipping those
    // already listed.
    const auto withRest = [&](Ids ids) {
        for (dsp::ControlId id : tilesOfPath)
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        return ids;
    };
    if (board.compact)
        return {kNoVisualModule, {}};
    if (path == "WAVETABLE / Wavetable" && Pinned(pinned, 202, 203))
        return {kWavetableModule, {202, 203}};
    if (path == "ADDITIVE / Harmonics" && Pinned(pinned, 58, 62))
        return {kAdditiveSpectrumModule, Range(58, 62)};
    // Unlike the cases around it, this one does not ask whether the ids are pinned: the path alone
    // selects all twelve.
    if (path == "FM / Operator routing")
        return {kFmRoutingModule, Range(46, 57)};
    // Each number starts a run of four ids. A run is used when the board places its first id on
    // this path and all four are pinned.
    for (int s : {14, 21, 28, 35, 42, 85, 91, 96, 102, 107, 113, 208, 214})
        if (pathOf(s) == path && Pinned(pinned, s, s + 3)) {
            Ids ids = Range(s, s + 3);
            const bool operatorModule = ModulePathGroup(path).startsWith("Operator ");
            if (operatorModule && board.fmAmountsComplete && !board.sourceRack) {
                const int n = ModulePathGroup(path).getTrailingIntValue();
                // Each operator owns three ids from 46 + 3 * (n - 1), one for each other operator.
                // Leaving out m == n moves the later ones down by one: for n = 2, m = 1, 3 and 4
                // give 49, 50 and 51.
                for (int m = 1; m <= 4; ++m)
                    if (m != n)
                        ids.push_back(static_cast<dsp::ControlId>(46 + 3 * (n - 1) + (m - 1) - (m > n ? 1 : 0)));
            }
            // An operator leaves its remaining tiles out of the visual; other envelopes take them
            // in.
            return {kEnvelopeModule, operatorModule ? ids : withRest(ids)};
        }
    for (int m : {9, 89, 100, 111, 212})
        if (pathOf(m) == path && Pinned(pinned, m, m + 1))
            return {kFilterModule, withRest({static_cast<dsp::ControlId>(m), static_cast<dsp::ControlId>(m + 1)})};
    // The three ids are not consecutive, so 176 is tested as a range of one.
    if (pathOf(141) == path && Pinned(pinned, 141, 142) && Pinned(pinned, 176, 176))
        return {kCharacterModule, {141, 142, 176}};
    if (pathOf(2) == path && Pinned(pinned, 2, 6))
        return {kWaveBlendModule, Range(2, 6)};
    return {kNoVisualModule, {}};
}

} // namespace

ModulePanelRecord Module(std::string section, std::string group, const Ids& tiles, int kind, Ids visualIds)
{
    ModulePanelRecord panel;
    panel.section = std::move(section);
    panel.group = std::move(group);
    panel.kind = kind;
    panel.ids = std::move(visualIds);
    for (dsp::ControlId id : tiles)
        panel.tiles.push_back({id});
    return panel;
}

ModulePanelRecord ModuleWithTile(std::string section, std::string group, dsp::ControlId id, int width, int height)
{
    ModulePanelRecord panel = Module(std::move(section), std::move(group));
    panel.tiles.push_back({id, width, height});
    return panel;
}

// The page keeps every panel, and members holds indices into that full list, not into a filtered
// one.
SectionPage Page(const std::vector<ModulePanelRecord>& panels, std::string name, int width, bool customised,
                 bool sourceRack)
{
    SectionPage page;
    page.panels = panels;
    page.name = std::move(name);
    page.width = width;
    page.customised = customised;
    page.sourceRack = sourceRack;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i].section == page.name)
            page.members.push_back(static_cast<int>(i));
    return page;
}

ModuleArrangementRequest RequestForPinned(const Ids& pinned, bool sourceRack, bool compact)
{
    // One default patch, made on the first call, serves all requests.
    static const dsp::Patch patch;
    const bool allAmounts = Pinned(pinned, 46, 57);
    const BoardModuleContext board{patch, compact, sourceRack, allAmounts};
    ModuleArrangementRequest request;
    request.compact = compact;
    request.sourceRack = sourceRack;
    const juce::StringArray paths = BoardModulePaths(board, pinned, false);
    for (const juce::String& path : paths) {
        Ids tiles;
        // Tiles keep the order in which the ids were pinned.
        for (dsp::ControlId id : pinned)
            if (ModulePathOnBoard(board, id) == path)
                tiles.push_back(id);
        auto [kind, ids] = VisualModule(board, path, pinned, tiles);
        request.panels.push_back(Module(ModulePathSection(path).toStdString(), ModulePathGroup(path).toStdString(),
                                        tiles, kind, ids));
    }
    // A compact request has no sections. In the others they start open, and a test closes one or
    // stores a bottom afterwards.
    if (!compact)
        for (const juce::String& section : BoardSectionOrder(paths))
            request.sections.push_back({section.toStdString(), true, std::nullopt});
    return request;
}

Ids SubtractiveSection()
{
    return Join({Range(2, 7), Range(158, 164), Range(85, 95), {69, 73, 77, 81, 129, 133, 186, 187}});
}

// Holds the complete runs from 21, 28, 35, 42, 96 and 102, the pair at 100 and all of 46 to 57, so
// VisualModule finds each of them pinned.
Ids FmSection() { return Join({Range(18, 57), Range(96, 106), {70, 74, 78, 82, 130, 134, 188, 189}}); }

Ids AdditiveSection() { return Join({Range(58, 62), Range(107, 117), {71, 75, 79, 83, 131, 135, 190, 191}}); }

Ids WavetableSection() { return Join({Range(202, 222), {225}}); }

// 141, 142 and 176 together are what VisualModule needs for kCharacterModule.
Ids WholeSoundSection() { return Join({{0, 1, 141, 142, 176}, Range(194, 197)}); }

// Gives the first match, or -1, which callers have to test before using it as an index.
int PanelIndex(const ModuleArrangementRequest& request, const std::string& section, const std::string& group)
{
    for (std::size_t i = 0; i < request.panels.size(); ++i)
        if (request.panels[i].section == section && request.panels[i].group == group)
            return static_cast<int>(i);
    return -1;
}

} // namespace kestrune::desktop::testing
