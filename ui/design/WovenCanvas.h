#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <span>

namespace kestrune::desktop {

namespace woven {
// The relative groups a woven handle turns into a macro.
enum class Handle : std::uint8_t { AllAttacks = 0, AllSustains = 1, AllTails = 2, Width = 3, AllCutoffs = 4 };
} // namespace woven

// The woven source canvas: the sound's sources drawn as interlaced bands.
class WovenCanvas : public juce::Component {
public:
    WovenCanvas();

    void SetPatch(const dsp::Patch& patch, std::uint64_t slot, bool designMode);
    void SetOutputScope(std::span<const float> left, std::span<const float> right);
    double TakePaintTime() { return 0.0; }
    void SetReducedDetail(bool reduced) { reducedDetail = reduced; }
    void UpdateOpenButtons(bool suppress) { suppressOpenButtons = suppress; }

    bool shiftDown = false; // the shift key as the workspace last saw it

    std::function<void(std::uint64_t slot)> onOpenSource;
    std::function<void(std::uint64_t slot)> onSelectSource;
    std::function<void(std::uint64_t slot)> onAddSource;
    std::function<void()> onShowFilter;
    std::function<void(int modeIndex)> onShowSection;
    std::function<void(woven::Handle)> onMacroFromHandle;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(dsp::ControlId, juce::Component*)> onModulationMenu;
    std::function<void(dsp::ControlId, juce::Component*)> onMorphMenu;
    std::function<void(bool begin)> onGesture;

private:
    dsp::Patch sound;
    std::uint64_t selectedSlot = 0;
    bool design = false;
    bool reducedDetail = false;
    bool suppressOpenButtons = false;
};

} // namespace kestrune::desktop
