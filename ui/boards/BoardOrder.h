#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kestrune::desktop {

// What decides which module a pinned control joins on one board.
struct BoardModuleContext {
    const dsp::Patch& patch;
    bool compact = false;           // a box board: every control has the empty path
    bool sourceRack = false;        // a source rack rather than a performance board
    bool fmAmountsComplete = false; // all twelve FM amount controls are pinned
};

// The module path of a control on a board: the FM amounts join their target operator once all
// twelve are pinned (one routing module on a source rack); a macro goes to the section that all
// its targets share.
juce::String ModulePathOnBoard(const BoardModuleContext& board, dsp::ControlId id);

// Board order: section rank, then group rank. Stable: equal keys keep their present order.
bool ComesBeforeOnBoard(const BoardModuleContext& board, dsp::ControlId a, dsp::ControlId b);
void SortInBoardOrder(const BoardModuleContext& board, std::vector<dsp::ControlId>& ids);

// Tiles stable-sorted by the position of their module path in paths; a path missing from the
// list counts as after all of them (a module dropped at a new place).
void SortByModulePathOrder(const BoardModuleContext& board, std::vector<dsp::ControlId>& ids,
                           const juce::StringArray& paths);

// The distinct module paths of the tiles, macro tiles first, then ordered by section rank and,
// unless the user has arranged the board's modules, by group rank too.
juce::StringArray BoardModulePaths(const BoardModuleContext& board, const std::vector<dsp::ControlId>& tiles,
                                   bool userArrangedModules);

// The distinct sections of module paths, in path order.
juce::StringArray BoardSectionOrder(const juce::StringArray& modulePaths);

} // namespace kestrune::desktop
