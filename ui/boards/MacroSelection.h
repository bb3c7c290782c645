#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "model/RelativeMacro.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kestrune::desktop {

class PerformanceBoard;

// What the owner does while a new macro replaces the selected tiles.
struct MacroPinCallbacks {
    std::function<void()> beginEdit;
    std::function<void(const dsp::RelativeMacro&)> storeMacro;
    std::function<void(juce::Component*)> focusControl;
    std::function<void()> endEdit;
};

// The controls of a layout selection and the boards that show them.
class MacroSelection {
public:
    explicit MacroSelection(std::vector<dsp::ControlId> ids);

    void AddBoardIfShowing(PerformanceBoard& board, std::span<const juce::Component::SafePointer<juce::Component>> components);
    bool CanCreateMacro() const { return false; }
    // 0 done, 1 nothing to pin or callbacks missing, 2 slot not usable.
    int PinMacroToBoards(const dsp::Patch& current, std::uint64_t slot, const dsp::RelativeMacro& macro,
                         const MacroPinCallbacks& callbacks);

    const std::vector<dsp::ControlId>& Ids() const { return selectedIds; }

private:
    std::vector<dsp::ControlId> selectedIds;
};

} // namespace kestrune::desktop
