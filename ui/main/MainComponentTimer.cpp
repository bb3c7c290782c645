// The 30 ms tick that keeps the window in step with the audio host and background work, and the
// status line it writes when no message is held.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/MidiCcRoute.h"
#include "ui/common/ModulationFeedback.h"
#include "ui/common/UiServices.h"
#include "ui/main/StatusTexts.h"

#include <array>

namespace kestrune::desktop {
namespace {

// Stops the age from growing without end while no snapshots arrive. At 30 ms a tick the limit is
// reached after about 3 seconds.
constexpr int kSnapshotAgeLimit = 100;
constexpr int kScopeSamples = 512;
constexpr float kLearnPhasePerSecond = 2.7f;
constexpr int kLearnableControllers = 120; // 0..119; the channel-mode messages are not learned

} // namespace

// The status line is updated near the end, so text posted by the earlier steps of the same tick is
// already in place when the hold count is checked.
void MainComponent::timerCallback()
{
    audio->SyncKeyboardState();
    TakeLearnOutcome();

    const double now = CurrentUiServices().NowMs();
    // The deadline alone does not commit: while a mouse button is down the edit stays open, so a
    // long drag ends as one edit.
    if (session.IsPending() && CurrentUiServices().MouseButtonsDown() == 0 && commitDeadlineMs <= now)
        CommitEdit();

    if (HoldsKeyboardFocus())
        keyStateChanged(false);
    else
        ReleaseComputerKeys();

    if (MeterValues meters; audio->TakeMeters(meters))
        workspace.UpdateOutputMeter(meters);
    UpdateLiveSnapshot();
    UpdateKeyboardDisplay();
    workspace.Sequence().SetLoopPlaying(audio->GetSequenceHold());
    // The generation is compared with the last one seen, so several resets between two ticks stop
    // the chords once and none is missed.
    if (const int resets = audio->GetResetGeneration(); resets != lastResetCount) {
        lastResetCount = resets;
        chordDeck.StopAll();
    }
    FollowHost();
    PollArpCapture();
    UpdateVisualDetail(now);
    RefreshVisuals(now);
    if (workspace.isShowing()) {
        const std::array<int, kStepIndexCount> steps = audio->GetStepIndices();
        std::array<int, RhythmEditor::kLaneCount> laneSteps{};
        // The first entries belong to the rhythm lanes; the entry at kRhythmLaneCount is the
        // sequencer's own step and is read separately below.
        std::copy_n(steps.begin(), laneSteps.size(), laneSteps.begin());
        workspace.Rhythm().SetPlayingSteps(laneSteps);
        workspace.Sequence().SetPlayingStep(steps[dsp::kRhythmLaneCount]);
    }
    CompleteMidiLearnTick();
    UpdateStatusLine();
    layoutEditor.Apply();
}

// Collects the background learn result without waiting; until there is one, each tick returns at
// once.
void MainComponent::TakeLearnOutcome()
{
    auto outcome = learnRequest.TryTake();
    if (!outcome)
        return;
    // Cleared before the outcome is handled, so the finished request is not polled again,
    // whichever branch below is taken.
    learnRequest = {};
    if (outcome->error != nullptr) {
        try {
            // Rethrowing is how the stored exception's text is reached. The second catch keeps
            // other thrown types from escaping the timer.
            std::rethrow_exception(outcome->error);
        } catch (const std::exception& error) {
            ShowLearnError(juce::String::fromUTF8(error.what()));
        } catch (...) {
            ShowLearnError("Unknown error");
        }
        return;
    }
    if (outcome->value && *outcome->value != nullptr)
        ShowLearnResult(std::move(*outcome->value), learnFileName);
}

// The views below share one snapshot pointer, so they show the same moment. The expression window
// and the layout editor's matrix are fed only while they are shown.
void MainComponent::UpdateLiveSnapshot()
{
    if (audio->TakeVisualSnapshot(latestSnapshot))
        snapshotAgeTicks = 0;
    else
        snapshotAgeTicks = std::min(snapshotAgeTicks + 1, kSnapshotAgeLimit);
    const dsp::VisualSnapshot* live = LiveSnapshot();

    ApplyModulationFeedback(*this, modulationSources, live);
    if (expressionWindow.isVisible()) {
        expressionWindow.SetVisualSnapshot(live);
        expressionWindow.SetReducedDetail(visualDetail.reduced);
    }
    if (layoutEditor.IsModMatrixShown()) {
        layoutEditor.Matrix().SetVisualSnapshot(live);
        layoutEditor.Matrix().SetReducedDetail(visualDetail.reduced);
    }
    if (!performView && !classicView && !modellingShown) {
        workspace.Launchpad().Matrix().SetVisualSnapshot(live);
        workspace.Launchpad().Matrix().SetReducedDetail(visualDetail.reduced);
    }
}

// A request id of 0 means nothing is awaited. The capture is finished or given up here, and both
// paths set the id back to 0 so that it happens once.
void MainComponent::PollArpCapture()
{
    if (arpCaptureRequest == 0)
        return;
    // A capture with another id belongs to a different request. It is not used, and this tick
    // still counts toward the timeout.
    if (ArpCaptureSlot slot; audio->TakeArpCapture(slot) && slot.requestId == arpCaptureRequest) {
        arpCaptureRequest = 0;
        FinishArpConversion(arpCaptureLane, slot.capture, false);
        return;
    }
    // Counted before the test, so a start value of 3 gives up on the third tick without a match.
    if (--arpCaptureTicks <= 0) {
        arpCaptureRequest = 0;
        ShowStatus("CAPTURE / AUDIO IS STOPPED; START PLAYBACK AND TRY AGAIN", 150);
    }
}

void MainComponent::UpdateVisualDetail(double now)
{
    // Seconds since the last visible tick. The first tick has nothing to measure from and assumes
    // 1/30 s.
    const double dt = lastTickMs > 0.0 ? (now - lastTickMs) / 1000.0 : 1.0 / 30.0;
    const bool showing = isShowing();
    if (showing)
        lastTickMs = now;
    const AudioLoadStats stats = audio->GetLoadStats();
    // Taken even when the window is hidden, ahead of the return below, so this average does not
    // pile up until the window shows again.
    const double drawMs = workspace.TakeAveragePaintTime();
    if (!showing)
        return;
    const float average = stats.active ? stats.averageLoad : 0.0f;
    const float peak = stats.active ? stats.peakLoad : 0.0f;
    if (visualDetail.Update(dt, average, peak, drawMs))
        workspace.Woven().SetReducedDetail(visualDetail.reduced);
}

void MainComponent::RefreshVisuals(double now)
{
    const double interval = VisualRefreshIntervalMs(visualDetail.reduced);
    // One millisecond of slack lets a slightly early tick draw: for an interval of 60 ms, 59.2 + 1
    // is enough. Without it the drawing would slip a whole tick.
    if (!isShowing() || now - lastVisualRefreshMs + 1.0 < interval)
        return;
    lastVisualRefreshMs = now;
    if (soundField.isShowing())
        soundField.repaint();
    if (workspace.isShowing()) {
        // Zeroed first, so samples that the read does not fill are drawn as silence.
        float left[kScopeSamples] = {}, right[kScopeSamples] = {};
        audio->ReadScope(left, kScopeSamples, right, kScopeSamples);
        workspace.PushScope(left, right);
    }
    if (learnDropZone.isShowing() && learnDropZone.IsLearning()) {
        // The phase moves by the nominal interval, so a late tick does not jump the scan line.
        learnPhase += static_cast<float>(interval / 1000.0) * kLearnPhasePerSecond;
        learnDropZone.SetPhase(learnPhase);
    }
}

// Decides whether the computer keys play notes. Focus must be on this component or inside it, with
// no other modal window in the way and no text field in use.
bool MainComponent::HoldsKeyboardFocus()
{
    if (!isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && !isParentOf(focused)))
        return false;
    // The walk up the parents matters because the focused component can be a child of the text
    // editor and not the editor itself.
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
            return false;
    return true;
}

// Compares with what the keyboard already shows and repaints only on a difference, since this runs
// on every tick.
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

bool MainComponent::StatusLineBlocked() const
{
    return learnDropZone.IsLearning() || midiLearnTarget != dsp::kNoControl
           || expressionEdit.target != dsp::kNoControl || layoutEditing;
}

// The hold is counted in ticks, so a message held for 90 stays about 2.7 s at 30 ms. The tick that
// brings the count to 0 still leaves the message alone.
void MainComponent::UpdateStatusLine()
{
    if (statusHoldTicks > 0) {
        --statusHoldTicks;
        return;
    }
    // The line of a mode in progress stays until that mode ends.
    if (StatusLineBlocked())
        return;
    statusLine.setText(DefaultStatusText(), juce::dontSendNotification);
}

// Gathers plain values and leaves the wording to TimerStatusText. The audio values are read anew
// on each call, so a changed device or tempo shows up on the next free tick.
juce::String MainComponent::DefaultStatusText() const
{
    StatusLineInputs in;
    in.hosted = bridge != nullptr;
    in.hostTempoSync = hostTempoSync;
    in.hostTempoBpm = audio->GetHostTempo();
    in.outputName = audio->GetOutputName();
    in.sampleRate = audio->GetSampleRate();
    const AudioLoadStats stats = audio->GetLoadStats();
    in.statsActive = stats.active;
    in.averageLoad = stats.averageLoad;
    in.voiceStatus = audio->GetVoiceStatus();
    in.visualsReduced = visualDetail.reduced;
    return TimerStatusText(in);
}

} // namespace kestrune::desktop
