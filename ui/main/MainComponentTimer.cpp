// The 30 ms tick that keeps the window in step with the audio host, and the status line.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "ui/common/NumberText.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {

void MainComponent::timerCallback()
{
    audio->SyncKeyboardState();

    if (session.IsPending() && CurrentUiServices().MouseButtonsDown() == 0
        && commitDeadlineMs <= CurrentUiServices().NowMs())
        CommitEdit();

    if (HoldsKeyboardFocus())
        keyStateChanged(false);
    else
        ReleaseComputerKeys();

    UpdateKeyboardDisplay();
    FollowHost();
    CompleteMidiLearnTick();
    UpdateStatusLine();
}

bool MainComponent::HoldsKeyboardFocus()
{
    if (!isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && !isParentOf(focused)))
        return false;
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
            return false;
    return true;
}

void MainComponent::UpdateKeyboardDisplay()
{
    const KeyMasks masks = audio->GetKeyMasks();
    const auto same = [](const NoteMask& a, const NoteMask& b) { return a.word[0] == b.word[0] && a.word[1] == b.word[1]; };
    if (same(masks.keys, keyboard.heldNotes) && same(masks.sounding, keyboard.soundingNotes) && masks.latch == keyboard.latchOn)
        return;
    keyboard.heldNotes = masks.keys;
    keyboard.soundingNotes = masks.sounding;
    keyboard.latchOn = masks.latch;
    keyboard.repaint();
}

void MainComponent::UpdateStatusLine()
{
    if (statusHoldTicks > 0) {
        --statusHoldTicks;
        return;
    }
    // The line of a mode in progress stays until that mode ends.
    if (midiLearnTarget != dsp::kNoControl || expressionEdit.target != dsp::kNoControl || layoutEditing)
        return;
    statusLine.setText(DefaultStatusText(), juce::dontSendNotification);
}

juce::String MainComponent::DefaultStatusText() const
{
    juce::String line;
    if (bridge != nullptr)
        line = hostTempoSync ? "HOST / " + DecimalText(audio->GetHostTempo(), 1) + " BPM" : juce::String("HOST / MANUAL TEMPO");
    else
        line = "OUTPUT / " + audio->GetOutputName() + "   " + DecimalText(audio->GetSampleRate() / 1000.0, 1) + " kHz";

    const AudioLoadStats stats = audio->GetLoadStats();
    if (stats.active)
        line << "   CPU " << WholeNumberText(stats.averageLoad * 100.0) << "%";

    const std::uint32_t voices = audio->GetVoiceStatus();
    const std::uint32_t active = voices & 31u, releasing = (voices >> 5) & 31u, limit = (voices >> 10) & 31u;
    line << "   VOICES " << static_cast<int>(active) << "/" << static_cast<int>(limit);
    if (releasing != 0)
        line << " / " << static_cast<int>(releasing) << " TAILS";
    if (visualDetail.reduced)
        line << "   VISUALS REDUCED";
    return line;
}

} // namespace kestrune::desktop
