#include "ui/boards/MacroSelection.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(MacroSelection);

MacroSelection::MacroSelection(std::vector<dsp::ControlId> ids) : selectedIds(std::move(ids)) {}

void MacroSelection::AddBoardIfShowing(PerformanceBoard&, std::span<const juce::Component::SafePointer<juce::Component>>) {}

// Nothing is pinned: "nothing to pin", so no caller reports a macro as placed.
int MacroSelection::PinMacroToBoards(const dsp::Patch&, std::uint64_t, const dsp::RelativeMacro&, const MacroPinCallbacks&)
{
    return 1;
}

} // namespace kestrune::desktop
