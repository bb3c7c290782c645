/*
 * Keeps the constructor's settings and answers the other calls neutrally: the content height is 0
 * at any width, FindControl returns null for any id, and the menu and variation calls have no
 * effect.
 */
#include "ui/boards/PerformanceBoard.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(PerformanceBoard);

PerformanceBoard::PerformanceBoard(juce::File file, bool compact, bool withEssentials, int sourceSlot)
    : boardFile(std::move(file)), compactBoard(compact), essentials(withEssentials), slot(sourceSlot)
{
}

int PerformanceBoard::ContentHeight(int, bool) const { return 0; }

void PerformanceBoard::Menu(dsp::ControlId, juce::Component*) {}

void PerformanceBoard::ShowVariationChanges(const dsp::Patch&, const dsp::Patch&, bool) {}

juce::Component* PerformanceBoard::FindControl(dsp::ControlId) const { return nullptr; }

} // namespace kestrune::desktop
