#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "ui/modulation/ModulationMatrix.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kestrune::desktop {

class DesignHistory;

// The DESIGN view's launchpad: the variation tree, the design rail with its tools and the
// modulation matrix that opens in the rail.
class DesignLaunchpad : public juce::Component {
public:
    DesignLaunchpad();

    void SetPatch(const dsp::Patch& patch, std::uint64_t slot);
    void SetHostTempo(double bpm) { hostTempo = bpm; }
    void ShowMatrix(bool shown) { matrixShown = shown; }
    // Shows the variation tree; the launchpad keeps the reference and re-reads it on each call.
    void SetHistory(const DesignHistory& history) { tree = &history; }
    juce::Rectangle<int> CanvasArea() const { return {}; }
    ModulationMatrix& Matrix() { return matrix; }

    juce::TextButton arpButton{"ARP"};
    juce::TextButton seqButton{"SEQ"};

    std::function<void()> onContentResized;
    std::function<void()> onRandomize;
    std::function<void()> onMutate;
    std::function<void()> onShowMatrix;
    std::function<void()> onChooseExpressionControl;
    std::function<void()> onAddSource;
    std::function<void()> onShowMix;
    std::function<void()> onShowArps;
    std::function<void()> onShowSequencer;
    std::function<void()> onShowEffects;
    std::function<void()> onShowControls;
    std::function<void(std::uint64_t slot)> onSourceButton;
    std::function<void(std::uint64_t slot)> onSelectSource;
    std::function<void(std::uint64_t node)> onRecallVariation;
    std::function<void(std::uint64_t node, juce::Component*)> onVariationMenu;
    std::function<void(std::uint64_t node, const std::string& text, bool asLabel)> onLabelVariation;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(dsp::ControlId, juce::Component*)> onModulationMenu;

private:
    ModulationMatrix matrix;
    dsp::Patch sound;
    std::uint64_t sourceSlot = 0;
    double hostTempo = 0.0;
    bool matrixShown = false;
    const DesignHistory* tree = nullptr;
};

} // namespace kestrune::desktop
