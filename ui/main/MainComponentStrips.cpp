// The keyboard and sequencer strips: octave, voice mode, sequence length, page and step
// commands, and the refresh of every strip button from the working patch.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/RhythmLanes.h"

namespace kestrune::desktop {
namespace {

// One page shows 16 steps. A step's index is page * 16 + button, both from zero, so button 3 on
// page 2 is step 35.
constexpr int kStepsPerPage = 16;
constexpr int kLowestOctave = 1, kHighestOctave = 7;
constexpr int kHighestFirstKey = 60;

// A bar count of 0 is treated as 1, so the last page, bars - 1, does not go below 0.
int BarsOf(const dsp::Patch& patch) { return std::max(static_cast<int>(patch.performance.bars), 1); }

} // namespace

void MainComponent::ConfigureStrips()
{
    octaveDownButton.setButtonText("-");
    octaveUpButton.setButtonText("+");
    octaveDownButton.onClick = [this] { ShiftKeyboardOctave(keyboardOctave - 1); };
    octaveUpButton.onClick = [this] { ShiftKeyboardOctave(keyboardOctave + 1); };
    // The mode is read from the patch at the moment of the click, so the button stays right after
    // a recall or load has replaced the patch.
    polyButton.onClick = [this] {
        ToggleSoloKeys(patch.performance.voice_mode == dsp::VoiceMode::Monophonic ? 0 : 1);
    };
    // The button flips before onClick runs, so the handler reads the new state and passes it on
    // unchanged.
    latchButton.setClickingTogglesState(true);
    latchButton.onClick = [this] { SetKeyboardLatch(latchButton.getToggleState()); };
    keyboard.onKeyClick = [this](int note) { return audio->QueueLatchToggle(note); };
    chordsButton.onClick = [this] { ToggleChordKeys(); };
    arpButton.onClick = [this] { ShowPlayingPanel(false); };
    seqButton.onClick = [this] { ShowPlayingPanel(true); };
    barsButton.onClick = [this] { CycleSequenceLength(); };
    pagePrevButton.onClick = [this] { SetSequencePage(sequencePage - 1); };
    pageNextButton.onClick = [this] { SetSequencePage(sequencePage + 1); };
    for (int i = 0; i < kStepsPerPage; ++i) {
        auto& button = stepButtons[i];
        AddOwn(button);
        button.setButtonText(juce::String(i + 1));
        button.setClickingTogglesState(true);
        // Captures the position on the page, not the step. The page is added at click time, so the
        // handlers need no rebinding when the page changes.
        button.onClick = [this, i] { ToggleSequenceStep(static_cast<std::uint64_t>(i)); };
    }
    ShowKeyboardOctave();
}

// The chord deck keeps its own latch, so it is set along with the one on the audio side.
// UpdateSequencerStrip later sets the deck again from the button.
void MainComponent::SetKeyboardLatch(bool on)
{
    chordDeck.SetLatch(on);
    if (bridge != nullptr)
        SyncToHost(); // the latch travels with the session state to the processor
    else
        audio->SetLatch(on);
    MarkEdited("Latch");
    ShowStatus(on ? "LATCH / NOTES HELD UNTIL RELEASED" : "LATCH OFF", 60);
    ReclaimKeyboardFocus();
}

void MainComponent::ToggleChordKeys()
{
    // Held keys and chords are ended before the mode flips, so a note started in one mode does not
    // wait for a release handled in the other.
    ReleaseComputerKeys();
    chordDeck.StopAll();
    patch.keyboard.enabled = !patch.keyboard.enabled;
    // The pads live in the keyboard strip outside the design view, and in the sketchpad inside it.
    if (performView || classicView || modellingShown)
        keyboardShown = true;
    else
        sketchpadShown = patch.keyboard.enabled;
    PushSoundToSession(true);
    resized();
    ReclaimKeyboardFocus();
}

void MainComponent::ShowPlayingPanel(bool sequencer)
{
    routingShown = false;
    detailsShown = false;
    if (sequencer)
        workspace.ShowSequencer();
    else
        workspace.ShowRhythm(-1);
    resized();
    ReclaimKeyboardFocus();
}

void MainComponent::ShiftKeyboardOctave(int octave)
{
    // Must come before the octave changes: the held keys were started at the old octave, and their
    // releases have to match those notes.
    ReleaseComputerKeys();
    keyboardOctave = juce::jlimit(kLowestOctave, kHighestOctave, octave);
    ShowKeyboardOctave();
    MarkEdited("Keyboard octave");
    ReclaimKeyboardFocus();
}

// Clamps again because the octave can be set without going through ShiftKeyboardOctave. The label
// reads one lower than the stored value, so octave 4 shows as "OCT 3".
void MainComponent::ShowKeyboardOctave()
{
    keyboardOctave = juce::jlimit(kLowestOctave, kHighestOctave, keyboardOctave);
    keyboard.setKeyPressBaseOctave(keyboardOctave);
    // The view starts one octave below the typing octave: octave 4 gives 12 * 4 - 12 = 36. Octave
    // 7 would give 72 and is held at 60.
    keyboard.setLowestVisibleKey(juce::jlimit(0, kHighestFirstKey, 12 * keyboardOctave - 12));
    octaveLabel.setText("OCT " + juce::String(keyboardOctave - 1), juce::dontSendNotification);
}

// Mode 1 is solo; other values mean poly.
void MainComponent::ToggleSoloKeys(std::uint8_t mode)
{
    patch.performance.voice_mode = mode == 1 ? dsp::VoiceMode::Monophonic : dsp::VoiceMode::Polyphonic;
    PushSoundToSession(true);
    ShowStatus(mode == 1 ? "KEYS / SOLO LAST-NOTE PRIORITY" : "KEYS / POLY", 55);
    ReclaimKeyboardFocus();
}

// Steps the length through 1, 2, 4, 8 and back to 1. In-between counts move up to the next size,
// so 3 bars become 8, as 4 do, and counts above 4 wrap to 1.
void MainComponent::CycleSequenceLength()
{
    dsp::PerformanceSettings& perf = patch.performance;
    perf.sequence_length = 0; // a captured phrase length is dropped
    perf.sequence_rate = 4;
    perf.sequence_long_first = false;
    switch (perf.bars) {
    case 0:
    case 1: perf.bars = 2; break;
    case 2: perf.bars = 4; break;
    case 3:
    case 4: perf.bars = 8; break;
    default: perf.bars = 1; break;
    }
    // The shown page may no longer exist: going from 8 bars to 1 while on page 6 gives min(6, 0) =
    // 0.
    sequencePage = std::min(sequencePage, BarsOf(patch) - 1);
    PushSoundToSession(true);
    ReclaimKeyboardFocus();
}

// Changes only what the strip shows. The patch is untouched, so nothing is pushed to the session.
void MainComponent::SetSequencePage(int page)
{
    sequencePage = juce::jlimit(0, std::max(BarsOf(patch) - 1, 0), page);
    UpdateSequencerStrip();
    ReclaimKeyboardFocus();
}

void MainComponent::ToggleSequenceStep(std::uint64_t button)
{
    if (button >= static_cast<std::uint64_t>(kStepsPerPage))
        return;
    // The button check alone is not enough, since a late page can reach past the step array. Page
    // 3 with button 5 gives step 53, which is then checked against the step count.
    const std::uint64_t step = static_cast<std::uint64_t>(sequencePage) * kStepsPerPage + button;
    if (step >= static_cast<std::uint64_t>(dsp::kSequenceStepCount))
        return;
    // The button has already toggled itself, so its state is copied; inverting the stored flag
    // instead could drift from what is shown.
    patch.performance.step[step].enabled = stepButtons[button].getToggleState();
    PushSoundToSession(true);
    ReclaimKeyboardFocus();
}

// Writes the patch into the buttons without notifications, so a refresh does not run the click
// handlers, which would push the patch again.
void MainComponent::UpdateSequencerStrip()
{
    // Remembered before the button is updated, so that the layout is redone only when the chord
    // pads really appear or go away.
    const bool chordsWereOn = chordsButton.getToggleState();
    BindChordDeck();
    chordSketchpad.SetPatch(patch);
    chordDeck.SetLatch(latchButton.getToggleState());
    chordsButton.setToggleState(patch.keyboard.enabled, juce::dontSendNotification);
    if (patch.keyboard.enabled != chordsWereOn)
        resized();

    const int layer = InspectedSourceSlot();
    ShowFilterType();

    const dsp::PerformanceSettings& perf = patch.performance;
    polyButton.setButtonText(perf.voice_mode == dsp::VoiceMode::Monophonic ? "SOLO" : "POLY");
    arpButton.setToggleState(dsp::HasActiveNoteLane(patch.rhythm), juce::dontSendNotification);
    seqButton.setToggleState(perf.mode == dsp::PerformanceMode::Sequence, juce::dontSendNotification);
    barsButton.setButtonText(perf.sequence_length != 0 ? juce::String(perf.sequence_length) + " STEPS"
                                                       : juce::String(perf.bars) + " BAR");

    // Stops at whichever is smaller, the number of source slots or five.
    for (int slot = 0; slot < dsp::kSourceSlotCount && slot < 5; ++slot)
        sourceButtons[slot].setToggleState(patch.mix.engine[slot].enabled, juce::dontSendNotification);
    const dsp::SourceLayer& sends = patch.mix.engine[layer];
    filterButton.setToggleState(sends.filter_enabled, juce::dontSendNotification);
    delaySendButton.setToggleState(sends.delay_send_enabled, juce::dontSendNotification);
    reverbSendButton.setToggleState(sends.reverb_send_enabled, juce::dontSendNotification);
    const bool effects[5] = {patch.fx.saturation_enabled, patch.fx.tone_enabled, patch.fx.chorus_enabled,
                             patch.fx.delay_enabled, patch.fx.reverb_enabled};
    for (int i = 0; i < 5; ++i)
        effectButtons[i].setToggleState(effects[i], juce::dontSendNotification);

    const int bars = BarsOf(patch);
    // The patch may have been replaced by one with fewer bars since the page was chosen.
    sequencePage = juce::jlimit(0, std::max(bars - 1, 0), sequencePage);
    for (int i = 0; i < kStepsPerPage; ++i) {
        const int step = sequencePage * kStepsPerPage + i;
        // The range test comes first, so steps beyond the array show as off and are not read.
        stepButtons[i].setToggleState(step < dsp::kSequenceStepCount && perf.step[step].enabled,
                                      juce::dontSendNotification);
    }
    pagePrevButton.setButtonText(sequencePage > 0 ? juce::String(juce::CharPointer_UTF8("\xe2\x97\x80"))
                                                  : juce::String(juce::CharPointer_UTF8("\xc2\xb7")));
    // The label changes where there is no further page: with 4 bars, page 3 fails 3 + 1 < 4. The
    // button stays clickable, and SetSequencePage clamps the result.
    pageNextButton.setButtonText(sequencePage + 1 < bars ? juce::String(juce::CharPointer_UTF8("\xe2\x96\xb6"))
                                                         : juce::String(juce::CharPointer_UTF8("\xc2\xb7")));
}

// Unlike ToggleChordKeys this only switches on, so repeating it is harmless, and it opens the
// sketchpad in whichever view is active.
void MainComponent::EnableChordKeyboard()
{
    BeginEdit("Enable chord keyboard");
    patch.keyboard.enabled = true;
    if (performView || classicView || modellingShown)
        keyboardShown = true;
    PushSoundToSession(true);
    sketchpadShown = true;
    resized();
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
