#pragma once
#include "model/ChordKeyboard.h"
#include "model/Patch.h"
#include "ui/sequence/harmony/PlayStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace kestrune::desktop {

// The chord and progression editor overlay of the main window.
class ChordSketchpad : public juce::Component {
public:
    ChordSketchpad();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    // The play-style selector: item id = play style + 1.
    juce::ComboBox& PlayStyleSelector() { return playStyleBox; }

    std::function<void(const dsp::ChordKeyboard&, const juce::String& label)> onChordsEdited;
    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(harmony::PlayStyle)> onPlayStyleChanged;
    std::function<void(std::uint64_t pad, bool down)> onPadPressed;
    std::function<void()> onStop;
    std::function<void()> onClose;
    std::function<void()> onReturnFocus;

private:
    dsp::Patch sound;
    juce::ComboBox playStyleBox;
};

} // namespace kestrune::desktop
