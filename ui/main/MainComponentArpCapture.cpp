// Arp capture: what a note lane really played lately, asked of the audio side and written into
// the patch's step sequence, after a confirmation when a sequence would be replaced.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "model/RhythmLanes.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/UiServices.h"
#include "ui/main/StatusTexts.h"

#include <algorithm>
#include <memory>

namespace kestrune::desktop {
namespace {

constexpr int kCaptureWaitTicks = 90; // the audio side answers only while it renders blocks
constexpr int kReplaceItem = 1, kKeepItem = 2;

bool HasStepOn(const dsp::Patch& sound)
{
    return std::any_of(std::begin(sound.performance.step), std::end(sound.performance.step),
                       [](const dsp::PerformanceStep& step) { return step.enabled; });
}

} // namespace

juce::PopupMenu MainComponent::BuildArpReplaceMenu(std::uint64_t count)
{
    juce::PopupMenu menu = MakeThemedPopupMenu();
    menu.addSectionHeader("Captured " + juce::String(static_cast<juce::uint64>(count)) + " steps");
    menu.addItem(kReplaceItem, "Replace current sequence");
    menu.addItem(kKeepItem, "Cancel / keep current sequence");
    return menu;
}

void MainComponent::StartArpCapture(std::uint64_t lane)
{
    if (arpCaptureRequest != 0 || lane >= static_cast<std::uint64_t>(dsp::kRhythmLaneCount))
        return;
    if (patch.rhythm[lane].note_direction == dsp::NoteDirection::ChordRepeat) {
        ShowStatus("CHORD REPEAT CANNOT CONVERT TO THE MONOPHONIC SEQUENCER", 150);
        return;
    }
    arpCaptureLane = lane;
    arpCaptureRequest = audio->RequestArpCapture(static_cast<int>(lane));
    arpCaptureTicks = kCaptureWaitTicks;
    ShowStatus("CAPTURING RECENT ARP OUTPUT...", 90);
}

void MainComponent::FinishArpConversion(std::uint64_t lane, const dsp::ArpCapture& capture, bool confirmed)
{
    auto converted = std::make_unique<dsp::Patch>(patch); // a Patch is large: not on the stack
    if (lane >= static_cast<std::uint64_t>(dsp::kRhythmLaneCount)
        || !dsp::ApplyArpCaptureToSequence(*converted, static_cast<int>(lane), capture)) {
        ShowStatus("NO ARP NOTES CAPTURED / PLAY OR LATCH A CHORD FIRST", 150);
        return;
    }
    if (HasStepOn(patch) && !confirmed) {
        // The menu keeps its own copy: the answer may come after later captures or edits.
        auto kept = std::make_shared<const dsp::ArpCapture>(capture);
        CurrentUiServices().ShowMenuAsync(
            BuildArpReplaceMenu(capture.count), juce::PopupMenu::Options().withTargetComponent(&seqButton),
            [safe = juce::Component::SafePointer<MainComponent>(this), lane, kept](int item) {
                if (safe != nullptr && item == kReplaceItem)
                    safe->FinishArpConversion(lane, *kept, true);
            });
        return;
    }

    patch = *converted;
    soundName = "ARP " + juce::String(capture.lane_id) + " / CAPTURED";
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    PushSoundToSession(true);
    workspace.ShowSequencer();
    ShowStatus(ArpCapturedStatusText(capture), 240);
    resized();
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
