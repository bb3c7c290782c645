/*
 * Orders pinned controls and their modules by giving each control a module path, splitting the
 * path into section and group, and ranking both in fixed tables. A control's path depends on the
 * board it sits on, so sorting, comparing and listing all go through ModulePathOnBoard and agree
 * on which module a control joins. The sorts are stable, and nothing is kept between calls.
 */
#include "ui/boards/BoardOrder.h"

#include "model/ControlAccess.h"
#include "ui/boards/BoardVocabulary.h"

#include <algorithm>
#include <utility>

namespace kestrune::desktop {
namespace {

// Member order matters: the defaulted comparison looks at section first and at group only when the
// sections tie.
struct OrderKey {
    int section = kUnrankedSection;
    int group = kUnrankedGroup;
    auto operator<=>(const OrderKey&) const = default;
};

OrderKey KeyOfPath(const juce::String& path)
{
    return {SectionRank(ModulePathSection(path)), GroupRank(ModulePathGroup(path))};
}

// Sorts ids by a key computed once per id, keeping the order of equal keys.
template <typename Key>
void StableSortByKey(std::vector<dsp::ControlId>& ids, const std::vector<Key>& keys)
{
    std::vector<std::pair<Key, dsp::ControlId>> keyed;
    keyed.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        keyed.emplace_back(keys[i], ids[i]);
    // Only the keys are compared; comparing whole pairs would order ties by control id and lose
    // their present order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = keyed[i].second;
}

} // namespace

juce::String ModulePathOnBoard(const BoardModuleContext& board, dsp::ControlId id)
{
    if (board.compact)
        return {};
    // Ids 46 to 57 go three to an operator: 46 to 48 give operator 1, and 57 gives 11 / 3 + 1 = 4.
    // Until the set is complete they fall through to the paths below.
    if (id >= 46 && id <= 57 && board.fmAmountsComplete)
        return board.sourceRack ? juce::String("FM / Operator routing")
                                : "FM / Operator " + juce::String((id - 46) / 3 + 1);
    if (dsp::IsMacroControl(id))
        return juce::String(dsp::ControlSectionNameInPatch(board.patch, id)) + " / Macros";
    return ControlModulePath(id);
}

bool ComesBeforeOnBoard(const BoardModuleContext& board, dsp::ControlId a, dsp::ControlId b)
{
    return KeyOfPath(ModulePathOnBoard(board, a)) < KeyOfPath(ModulePathOnBoard(board, b));
}

void SortInBoardOrder(const BoardModuleContext& board, std::vector<dsp::ControlId>& ids)
{
    std::vector<OrderKey> keys;
    keys.reserve(ids.size());
    for (dsp::ControlId id : ids)
        keys.push_back(KeyOfPath(ModulePathOnBoard(board, id)));
    StableSortByKey(ids, keys);
}

void SortByModulePathOrder(const BoardModuleContext& board, std::vector<dsp::ControlId>& ids,
                           const juce::StringArray& paths)
{
    std::vector<int> keys;
    keys.reserve(ids.size());
    for (dsp::ControlId id : ids) {
        const int at = paths.indexOf(ModulePathOnBoard(board, id));
        keys.push_back(at < 0 ? paths.size() : at);
    }
    StableSortByKey(ids, keys);
}

juce::StringArray BoardModulePaths(const BoardModuleContext& board, const std::vector<dsp::ControlId>& tiles,
                                   bool userArrangedModules)
{
    juce::StringArray paths;
    // The macro pass comes first because the stable sort below leaves modules with equal keys in
    // first-seen order. On a compact board the list ends up with one empty string, or with nothing
    // when there are no tiles.
    for (bool macroPass : {true, false})
        for (dsp::ControlId id : tiles)
            if (dsp::IsMacroControl(id) == macroPass)
                paths.addIfNotAlreadyThere(ModulePathOnBoard(board, id));
    if (board.compact)
        return paths;

    std::vector<std::pair<OrderKey, juce::String>> keyed;
    for (const juce::String& path : paths) {
        OrderKey key = KeyOfPath(path);
        if (userArrangedModules)
            key.group = 0; // the user's order of modules inside a section stands
        keyed.emplace_back(key, path);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray sorted;
    for (const auto& entry : keyed)
        sorted.add(entry.second);
    return sorted;
}

juce::StringArray BoardSectionOrder(const juce::StringArray& modulePaths)
{
    juce::StringArray sections;
    for (const juce::String& path : modulePaths)
        sections.addIfNotAlreadyThere(ModulePathSection(path));
    return sections;
}

} // namespace kestrune::desktop
