#pragma once
#include "model/ChordKeyboard.h"
#include "model/Patch.h"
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

    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(harmony::PlayStyle)> onPlayStyleChanged;
    std::function<void(const dsp::ChordKeyboard&)> onChordsEdited;
    std::function<void(const dsp::KeyboardChord&)> onSoundChord;
    std::function<void()> onReturnFocus;
    std::function<void()> onSketch;

private:
    dsp::ChordKeyboard pads{};
    bool latch = false;
    harmony::PlayStyle playStyle = harmony::PlayStyle::Block;
};

} // namespace kestrune::desktop
