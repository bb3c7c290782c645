#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune::desktop {

class KestruneAudio;

// The monitor's text for a packed MIDI message (status + data1 * 256 + data2 * 65536):
// "CH 1 / NOTE ON 60 / velocity 100", with " / FILTERED" when the receive channel (0 = all)
// would not take it.
juce::String MidiMonitorText(int packed, int receiveChannel);
// The panel's height: the hosted panel has no device, channel or bend rows.
int MidiSettingsPanelHeight(bool hosted, bool mappingOpen);
inline constexpr int kMidiSettingsPanelWidth = 560;
// The controls MIDI learn offers: modulatable, neither retired nor macro controls, in order.
std::vector<dsp::ControlId> MidiLearnControls();

// The small window of MIDI inputs, receive channel, default bend range, a monitor of incoming
// MIDI, ALL NOTES OFF and MIDI learn. It keeps no settings of its own: everything is read from
// and written straight to the audio host. Hosted (the plug-in) it hides what the host routes.
class MidiSettingsPanel : public juce::Component, public juce::Timer {
public:
    MidiSettingsPanel(KestruneAudio& audio, bool hosted, const dsp::Patch& patch);
    ~MidiSettingsPanel() override;

    std::function<void(dsp::ControlId)> onLearnControl;
    std::function<void()> onCancelLearn;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override;

private:
    void ToggleMapping();
    void RefreshInputs();
    void LayoutInputRows();
    void AddQuiet(juce::Component& child);

    KestruneAudio& audio;
    bool hosted;
    bool mappingOpen = false;
    int tickCount = 0;
    std::uint64_t lastActivity = 0;
    juce::Label titleLabel, descriptionLabel, channelCaption, bendCaption, monitorLabel, learnHelpLabel, noInputsLabel;
    juce::ComboBox channelCombo, learnTargetCombo;
    juce::Slider bendSlider;
    juce::ToggleButton autoEnableToggle;
    juce::TextButton learnButton, cancelLearnButton, panicButton, mappingToggle;
    juce::Viewport inputsViewport;
    juce::Component inputsContent;
    std::vector<std::unique_ptr<juce::ToggleButton>> inputToggles;
    juce::StringArray toggleIdentifiers;
    juce::String deviceSignature;
};

} // namespace kestrune::desktop
