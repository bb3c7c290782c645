// The chord deck and the chord sketchpad: their DICE/LOCK strips edit a copy of the sound that
// comes back here as one "Chord panel" step, pad edits become sound edits, the sounding chord goes
// to the audio side, and the sketchpad's pads, STOP and play style reach the deck.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/LockPanels.h"

namespace kestrune::desktop {

void MainComponent::ConfigureChordDeck()
{
    chordDeck.onPatchChanged = chordSketchpad.onPatchChanged = [this](const dsp::Patch& changed) {
        BeginEdit("Chord panel");
        patch = changed;
        PushSoundToSession(true);
        CommitEdit();
    };
    chordDeck.onSketch = [this] { EnableChordKeyboard(); };
    chordDeck.onChordsEdited = [this](const dsp::ChordKeyboard& pads) {
        patch.keyboard = pads;
        PushSoundToSession(true);
    };
    chordDeck.onSoundChord = [this](const dsp::KeyboardChord& chord) { audio->SendChord(chord); };
    chordDeck.onReturnFocus = chordSketchpad.onReturnFocus = [this] { grabKeyboardFocus(); };
    chordDeck.onPlayStyleChanged = [this](harmony::PlayStyle style) {
        chordSketchpad.PlayStyleSelector().setSelectedId(static_cast<int>(style) + 1, juce::dontSendNotification);
    };

    chordSketchpad.onChordsEdited = [this](const dsp::ChordKeyboard& pads, const juce::String& label) {
        BeginEdit(label);
        patch.keyboard = pads;
        PushSoundToSession(true);
    };
    chordSketchpad.onPlayStyleChanged = [this](harmony::PlayStyle style) { chordDeck.SetPlayStyle(style); };
    chordSketchpad.onPadPressed = [this](std::uint64_t pad, bool down) { chordDeck.PressPad(pad, down); };
    chordSketchpad.onStop = [this] { chordDeck.StopAll(); };
    chordSketchpad.onClose = [this] {
        sketchpadShown = false;
        chordDeck.StopAll();
        resized();
        ReclaimKeyboardFocus();
    };
}

void MainComponent::BindChordDeck()
{
    chordDeck.HeldPatch() = patch;
    chordDeck.Actions().BindSection(&chordDeck.HeldPatch(), dsp::kPanelKeyboard);
    chordDeck.SetChords(patch.keyboard);
}

} // namespace kestrune::desktop
