#pragma once
#include "model/ChordKeyboard.h"
#include "model/Patch.h"
#include "ui/common/PanelActions.h"
#include "ui/sequence/harmony/PlayStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace kestrune::desktop {

// The deck of eight chord pads (keys A S D F G H J K).
class ChordKeyboardView : public juce::Component {
public:
    ChordKeyboardView();

    void PressPad(std::uint64_t pad, bool down);
    void ReleaseHeldPads() {}
    void StopAll() {}
    void SetChords(const dsp::ChordKeyboard& chords) { pads = chords; }
    void SetLatch(bool on) { latch = on; }
    void SetPlayStyle(harmony::PlayStyle style) { playStyle = style; }
    // The deck's copy of the sound and its DICE/LOCK strip (panel id "chords"); the owner copies
    // the working patch in and binds the strip to it for the chord-pad lock panel after every
    // change. A DICE or LOCK result goes to onPatchChanged first, then becomes the copy.
    dsp::Patch& HeldPatch() { return heldPatch; }
    PanelActions& Actions() { return actions; }

    void resized() override;

    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(harmony::PlayStyle)> onPlayStyleChanged;
    std::function<void(const dsp::ChordKeyboard&)> onChordsEdited;
    std::function<void(const dsp::KeyboardChord&)> onSoundChord;
    std::function<void()> onReturnFocus;
    std::function<void()> onSketch;

private:
    dsp::ChordKeyboard pads{};
    dsp::Patch heldPatch{};
    PanelActions actions;
    bool latch = false;
    harmony::PlayStyle playStyle = harmony::PlayStyle::Block;
};

} // namespace kestrune::desktop
