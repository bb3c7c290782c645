// The audio device and MIDI settings panels, shown one at a time in a callout of the window's own.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/main/MidiSettingsPanel.h"

namespace kestrune::desktop {
namespace {

// The standalone program's audio device: output device, rate, buffer size and output channels.
class AudioSettingsPanel : public juce::Component {
public:
    // The selector offers no inputs, one or two outputs shown as stereo pairs, and no MIDI
    // options. The audio member must be declared before deviceSelector, because members are built
    // in declaration order and the selector is built from it.
    explicit AudioSettingsPanel(KestruneAudio& audioHost)
        : audio(audioHost), deviceSelector(audio.GetDeviceManager(), 0, 0, 1, 2, false, false, true, false)
    {
        setComponentID("audio-settings");
        addAndMakeVisible(deviceSelector);
        deviceSelector.setItemHeight(36);
        const bool canFollow = audio.CanFollowSystemOutput();
        if (canFollow) {
            followOutputToggle.setButtonText("Follow macOS output");
            followOutputToggle.setToggleState(audio.IsFollowingSystemOutput(), juce::dontSendNotification);
            followOutputToggle.onClick = [this] {
                audio.SetFollowSystemOutput(followOutputToggle.getToggleState());
                // The state is read back from the audio host and not from the toggle, so the
                // selector is locked only if following really took effect.
                deviceSelector.setEnabled(!audio.CanFollowSystemOutput() || !audio.IsFollowingSystemOutput());
            };
            addAndMakeVisible(followOutputToggle);
            followOutputNote.setText("Uses the output selected in macOS Sound settings.\nTurn off to choose a fixed "
                                     "output. MIDI inputs are in Tools > MIDI settings.",
                                     juce::dontSendNotification);
            addAndMakeVisible(followOutputNote);
        }
        deviceSelector.setEnabled(!(canFollow && audio.IsFollowingSystemOutput()));
        // The toggle and note rows take 34 + 56 = 90 pixels and 520 - 90 = 430, so the selector
        // gets the same height in both cases. The size is set last because it triggers resized,
        // which places the children.
        setSize(480, canFollow ? 520 : 430);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (audio.CanFollowSystemOutput()) {
            // The inset is 8 pixels on each side but at most half the width. A row 10 wide is
            // reduced by 5 and ends at width 0, not below it.
            const auto inset = [](juce::Rectangle<int> row) { return row.reduced(juce::jmin(8, row.getWidth() / 2), 0); };
            followOutputToggle.setBounds(inset(area.removeFromTop(34)));
            followOutputNote.setBounds(inset(area.removeFromTop(56)));
        }
        deviceSelector.setBounds(area);
    }

private:
    KestruneAudio& audio;
    juce::ToggleButton followOutputToggle;
    juce::Label followOutputNote;
    juce::AudioDeviceSelectorComponent deviceSelector;
};

} // namespace

void MainComponent::ShowAudioOptions()
{
    if (bridge != nullptr) {
        // The host owns the audio device: the entry switches following the host's tempo instead.
        hostTempoSync = !hostTempoSync;
        MarkEdited("Host tempo sync");
        SyncToHost();
        return;
    }
    // The callout points at the tools button when that is on screen and otherwise at the audio
    // button.
    const juce::Component& anchor = toolsButton.isShowing() ? static_cast<juce::Component&>(toolsButton) : audioButton;
    ShowSettingsCallout(std::make_unique<AudioSettingsPanel>(*audio), anchor.getScreenBounds());
}

void MainComponent::ShowMidiSettings()
{
    auto panel = std::make_unique<MidiSettingsPanel>(*audio, bridge != nullptr, patch);
    const juce::Component::SafePointer<MainComponent> safe(this);
    // The panel's callbacks hold the window through a SafePointer, so a call that comes after the
    // window is gone does nothing.
    panel->onLearnControl = [safe](dsp::ControlId id) {
        if (safe != nullptr)
            safe->ArmMidiLearn(id);
    };
    panel->onCancelLearn = [safe] {
        if (safe == nullptr)
            return;
        safe->midiLearnTarget = dsp::kNoControl;
        safe->ShowStatus("MIDI LEARN CANCELLED", 60);
    };
    ShowSettingsCallout(std::move(panel), toolsButton.getScreenBounds());
}

// Closing the open panel first keeps a single callout at a time. The window owns both the content
// and the callout, which only refers to the content. With no parent given, the area must be in
// screen coordinates.
void MainComponent::ShowSettingsCallout(std::unique_ptr<juce::Component> panel, juce::Rectangle<int> area)
{
    CloseSettingsPanels();
    settingsContent = std::move(panel);
    settingsCallout = std::make_unique<juce::CallOutBox>(*settingsContent, area, nullptr);
    settingsCallout->setLookAndFeel(&SharedLookAndFeel());
    settingsCallout->setVisible(true);
    const juce::Component::SafePointer<MainComponent> safeWindow(this);
    const juce::Component::SafePointer<juce::CallOutBox> safeCallout(settingsCallout.get());
    // The final false tells JUCE not to delete the callout on dismissal, since the unique_ptr owns
    // it. The callback releases it through CloseSettingsPanels instead.
    settingsCallout->enterModalState(true, juce::ModalCallbackFunction::create([safeWindow, safeCallout](int) {
        // A callout that was replaced meanwhile never closes its successor.
        if (safeWindow != nullptr && safeCallout != nullptr && safeWindow->settingsCallout.get() == safeCallout.getComponent())
            safeWindow->CloseSettingsPanels();
    }), false);
}

void MainComponent::CloseSettingsPanels()
{
    settingsCallout.reset(); // it holds the panel as a child: it goes first
    settingsContent.reset();
}

} // namespace kestrune::desktop
