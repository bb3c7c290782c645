// The chord deck's link to the working patch: its DICE/LOCK strip edits a copy that comes back
// here as one "Chord panel" step, and its SKETCH button turns the chord keys on.
#include "ui/main/MainComponent.h"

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
}

void MainComponent::BindChordDeck()
{
    chordDeck.HeldPatch() = patch;
    chordDeck.Actions().BindSection(&chordDeck.HeldPatch(), dsp::kPanelKeyboard);
    chordDeck.SetChords(patch.keyboard);
}

} // namespace kestrune::desktop
