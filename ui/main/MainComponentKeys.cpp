// The computer keyboard: playing keys, the window's shortcuts (undo, redo, Escape, Space) and the
// step sequence's play commands that Space shares.
#include "ui/main/ComputerKeys.h"
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {

bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    if (IsInsideTextEditor(juce::Component::getCurrentlyFocusedComponent()))
        return false;

    const auto shortcut = ShortcutFor(key);
    if (shortcut == WindowShortcut::undo || shortcut == WindowShortcut::redo) {
        StepUndo(shortcut == WindowShortcut::redo);
        return true;
    }
    if (key.getModifiers().isCtrlDown())
        return false; // every other Ctrl key is the host's or the desktop's

    if ((layoutEditing || layoutEditor.IsModMatrixShown()) && layoutEditor.keyPressed(key))
        return true;

    if (shortcut == WindowShortcut::escape) {
        CloseOverlays();
        return true;
    }

    if (!HoldsKeyboardFocus())
        return false;
    if (key.getKeyCode() == juce::KeyPress::spaceKey && workspace.sequencerPanelShown) {
        if (workspace.onSequencePlay)
            workspace.onSequencePlay(!audio->GetSequenceHold()); // starts or stops the loop
        return true;
    }
    return IsPlayingKey(key.getKeyCode(), patch.keyboard.enabled);
}

void MainComponent::CloseOverlays()
{
    workspace.Navigation().CloseOverlays(true);
    expressionEdit.Reset();
    expressionWindow.setVisible(false);
    sketchpadShown = false;
    chordDeck.StopAll();
    detailsShown = false;
    routingShown = false;
    SetLearnMode(false); // lays the window, the workspace with it, out again
}

void MainComponent::ConfigureSequencePlay()
{
    // The step-sequence canvas's PLAY LOOP / STOP, and Space while the sequencer panel shows.
    workspace.onSequencePlay = [this](bool play) {
        patch.performance.mode = play ? dsp::PerformanceMode::Sequence : dsp::PerformanceMode::Keys;
        PushSoundToSession(true);
        audio->SetSequenceHold(play);
        workspace.Sequence().SetLoopPlaying(play);
        ReclaimKeyboardFocus();
    };
    // KEY TRIGGER: the sequence follows held keys instead of looping.
    workspace.onSequenceEnable = [this](bool on) {
        audio->SetSequenceHold(false);
        workspace.Sequence().SetLoopPlaying(false);
        patch.performance.mode = on ? dsp::PerformanceMode::Sequence : dsp::PerformanceMode::Keys;
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
    };
}

bool MainComponent::keyStateChanged(bool)
{
    if (learnMode || !HoldsKeyboardFocus())
        return false;
    return UpdateComputerKeys(juce::ModifierKeys::getCurrentModifiersRealtime(),
                              [](int code) { return CurrentUiServices().IsKeyDown(code); });
}

bool MainComponent::UpdateComputerKeys(const juce::ModifierKeys& modifiers, const std::function<bool(int)>& isDown)
{
    // Held entries belong to the map they were pressed under: a change of map releases them first.
    if (patch.keyboard.enabled != chordKeysMode) {
        ReleaseComputerKeys();
        chordKeysMode = patch.keyboard.enabled;
    }
    const auto down = PlayingKeysDown(chordKeysMode, modifiers, isDown);
    bool changed = false;
    for (int i = 0; i < kNoteKeyCount; ++i) {
        const bool now = down[static_cast<size_t>(i)];
        if (now == heldComputerKeys[i])
            continue;
        if (chordKeysMode)
            chordDeck.PressPad(static_cast<std::uint64_t>(i), now);
        else if (now)
            keyboardState->noteOn(kComputerKeyChannel, ComputerKeyNote(i, keyboardOctave), kComputerKeyVelocity);
        else
            keyboardState->noteOff(kComputerKeyChannel, ComputerKeyNote(i, keyboardOctave), 0.0f);
        heldComputerKeys[i] = now;
        changed = true;
    }
    return changed;
}

void MainComponent::ReleaseComputerKeys()
{
    if (chordKeysMode) {
        chordDeck.ReleaseHeldPads(); // latched chords keep sounding
    } else {
        // The octave of the press is the octave now: every octave change releases first.
        for (int i = 0; i < kNoteKeyCount; ++i)
            if (heldComputerKeys[i])
                keyboardState->noteOff(kComputerKeyChannel, ComputerKeyNote(i, keyboardOctave), 0.0f);
    }
    for (bool& held : heldComputerKeys)
        held = false;
}

void MainComponent::focusLost(juce::Component::FocusChangeType)
{
    // After the focus change has settled: a focus moving back into the window keeps the keys.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<MainComponent>(this)] {
        if (safe != nullptr && !safe->HoldsKeyboardFocus())
            safe->ReleaseComputerKeys();
    });
}

} // namespace kestrune::desktop
