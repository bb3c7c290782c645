/*
 * Shows MIDI routing and monitoring in a small window and passes what the user changes to the
 * audio host. The constructor loads the widgets from the host, builds the device rows and starts a
 * 5 Hz timer. From then on the timer polls the host for new activity and device changes, while
 * widget callbacks write back at once. Learn requests leave through the two std::function members
 * instead. Layout runs from resized(), which reads hosted and mappingOpen, so both must be up to
 * date before the size changes.
 */
#include "ui/main/MidiSettingsPanel.h"

#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/PanelPainters.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/ThemeColours.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

namespace kestrune::desktop {
namespace {

// Two pixels more than the 36 given to each toggle, which leaves a gap between rows.
constexpr int kInputRowHeight = 38;

// Expects the status with its channel bits already masked off, since the cases compare whole
// values such as 0x90.
juce::String MessageText(int status, int d1, int d2)
{
    const juce::String a(d1), b(d2);
    switch (status) {
    case 0x80: return "NOTE OFF " + a;
    // A note-on with velocity 0 means note-off in MIDI, so it is labelled that way, though the
    // velocity is still printed.
    case 0x90: return (d2 == 0 ? "NOTE OFF " : "NOTE ON ") + a + " / velocity " + b;
    case 0xA0: return "POLY PRESSURE / " + a + " / " + b;
    case 0xB0: return "CC " + a + " / " + b;
    case 0xD0: return "PRESSURE / " + a;
    // The two 7-bit halves form a 14-bit value with d2 as the high part: d1 = 0 and d2 = 64 give
    // 8192, the centre position.
    case 0xE0: return "PITCH BEND / " + juce::String(d2 * 128 + d1);
    // Program change (0xC0) ends up here too, as it has no case of its own.
    default: return "MESSAGE RECEIVED";
    }
}

// Takes `height` off the top of `area`, clipped to what is left.
juce::Rectangle<int> Row(juce::Rectangle<int>& area, int height) { return area.removeFromTop(juce::jmin(height, area.getHeight())); }

} // namespace

// Unpacks the low byte as status and channel, then two 7-bit data bytes above it. For example
// 0x404AB2 has channel bits 2, status 0xB0, data 74 and 64, and reads "CH 3 / CC 74 / 64". With
// receiveChannel 1 the text gains " / FILTERED"; with 0 or 3 it does not.
juce::String MidiMonitorText(int packed, int receiveChannel)
{
    const int channel = (packed & 15) + 1;
    juce::String text = "CH " + juce::String(channel) + " / "
                      + MessageText(packed & 0xF0, (packed >> 8) & 127, (packed >> 16) & 127);
    if (receiveChannel != 0 && receiveChannel != channel)
        text << " / FILTERED";
    return text;
}

// Must agree with the strips cut in resized(). The 230 is the sum of the strips skipped when
// hosted (120 + 32 + 6 + 24 + 36 + 12), and the 200 holds the mapping section. Results are 218
// hosted and closed, 418 hosted and open, 448 standalone and closed, 648 standalone and open.
int MidiSettingsPanelHeight(bool hosted, bool mappingOpen)
{
    return 418 + (hosted ? 0 : 230) - (mappingOpen ? 0 : 200);
}

// Walks the ids in ascending order, which is also the order of the entries in the learn combo. Ids
// without a descriptor are skipped before the descriptor is read.
std::vector<dsp::ControlId> MidiLearnControls()
{
    std::vector<dsp::ControlId> ids;
    for (int id = 0; id < dsp::kControlCount; ++id) {
        const auto control = static_cast<dsp::ControlId>(id);
        const dsp::ControlDescriptor* descriptor = dsp::FindControlDescriptor(control);
        if (descriptor != nullptr && descriptor->modulatable && !dsp::IsRetiredControl(control)
            && !dsp::IsMacroControl(id))
            ids.push_back(control);
    }
    return ids;
}

// Keeps a reference to the audio host, which must outlive the panel. The patch is read here for
// the control names and is not stored, so later changes to it do not reach the learn list.
// Starting values are set with dontSendNotification, so opening the panel does not write them back
// to the host.
MidiSettingsPanel::MidiSettingsPanel(KestruneAudio& audioHost, bool hostedPanel, const dsp::Patch& patch)
    : audio(audioHost), hosted(hostedPanel)
{
    setComponentID("midi-settings");
    setLookAndFeel(&SharedLookAndFeel());

    mappingToggle.setButtonText("CONTROLLER MAPPING  +");
    mappingToggle.setComponentID("midi-mapping-toggle");
    AddQuiet(mappingToggle);
    mappingToggle.onClick = [this] { ToggleMapping(); };

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &titleLabel, &descriptionLabel, &inputsViewport, &autoEnableToggle, &channelCaption, &channelCombo,
             &bendCaption, &bendSlider, &monitorLabel, &learnTargetCombo, &learnButton, &cancelLearnButton, &panicButton,
             &learnHelpLabel})
        AddQuiet(*child);

    titleLabel.setText("MIDI / PLAY + CONTROL", juce::dontSendNotification);
    titleLabel.setFont(MakeUiFont(16.0f, juce::Font::bold));
    titleLabel.setColour(juce::Label::textColourId, AccentColour(0));
    descriptionLabel.setText(hosted ? "Select MIDI inputs and channel routing in your DAW. Kestrune receives all 16 "
                                      "channels; controller RPN sets pitch-bend range."
                                    : "Enable any connected inputs below. Device choices survive reconnects and "
                                      "restarts, independently of your audio output.",
                             juce::dontSendNotification);

    // The false keeps ownership of inputsContent with this class; it is a member and must not be
    // deleted by the viewport.
    inputsViewport.setViewedComponent(&inputsContent, false);
    inputsViewport.setScrollBarsShown(true, false);
    inputsViewport.setScrollBarThickness(12);

    autoEnableToggle.setButtonText("Automatically enable new MIDI devices");
    autoEnableToggle.setComponentID("midi-auto-enable");
    autoEnableToggle.setToggleState(audio.GetAutoEnableMidiInputs(), juce::dontSendNotification);
    autoEnableToggle.onClick = [this] { audio.SetAutoEnableMidiInputs(autoEnableToggle.getToggleState()); };

    channelCaption.setText("RECEIVE CHANNEL", juce::dontSendNotification);
    channelCombo.setComponentID("midi-channel");
    // Item ids are the channel plus 1, because JUCE reserves id 0 for "nothing selected". Omni
    // (channel 0) is item 1 and channel 16 is item 17; the callback subtracts the 1 again.
    channelCombo.addItem("All channels (Omni)", 1);
    for (int channel = 1; channel <= 16; ++channel)
        channelCombo.addItem("Channel " + juce::String(channel), channel + 1);
    channelCombo.setSelectedId(audio.GetMidiChannel() + 1, juce::dontSendNotification);
    channelCombo.onChange = [this] { audio.SetMidiChannel(channelCombo.getSelectedId() - 1); };

    bendCaption.setText("DEFAULT BEND / SEMITONES", juce::dontSendNotification);
    bendSlider.setComponentID("midi-bend-range");
    bendSlider.setLookAndFeel(&SharedLookAndFeel());
    bendSlider.setSliderStyle(juce::Slider::IncDecButtons);
    bendSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 70, 36);
    bendSlider.setRange(0.0, 96.0, 1.0);
    bendSlider.setValue(audio.GetPitchBendRange(), juce::dontSendNotification);
    bendSlider.onValueChange = [this] { audio.SetPitchBendRange(juce::roundToInt(bendSlider.getValue())); };
    bendSlider.setTooltip("Default for every channel. RPN 0 from a controller can override it per channel. Most "
                          "keyboards use 2; many expressive controllers use 48.");

    monitorLabel.setComponentID("midi-monitor");
    monitorLabel.setText("Waiting for MIDI input...", juce::dontSendNotification);
    monitorLabel.setColour(juce::Label::backgroundColourId, CurrentThemePalette().background);

    learnTargetCombo.setComponentID("midi-learn-target");
    learnTargetCombo.setTextWhenNothingSelected("Choose a control to learn...");
    // Uses the same shift by 1 as the channel list, so control 0 stays selectable and a selected
    // id of 0 still means no choice. The learn button relies on that test.
    for (const dsp::ControlId id : MidiLearnControls())
        learnTargetCombo.addItem(ControlDisplayName(patch, id), static_cast<int>(id) + 1);
    learnTargetCombo.onChange = [this] { learnButton.setEnabled(learnTargetCombo.getSelectedId() > 0); };

    learnButton.setButtonText("LEARN CC");
    learnButton.setComponentID("midi-learn");
    learnButton.setEnabled(false);
    learnButton.onClick = [this] {
        // Both conditions matter: the owner may not have set the callback, and without a selection
        // the subtraction would yield id -1.
        if (onLearnControl && learnTargetCombo.getSelectedId() > 0)
            onLearnControl(static_cast<dsp::ControlId>(learnTargetCombo.getSelectedId() - 1));
    };
    cancelLearnButton.setButtonText("CANCEL LEARN");
    cancelLearnButton.setComponentID("midi-cancel-learn");
    cancelLearnButton.onClick = [this] {
        if (onCancelLearn)
            onCancelLearn();
    };
    panicButton.setButtonText("ALL NOTES OFF");
    panicButton.setComponentID("midi-panic");
    panicButton.onClick = [this] { audio.RequestAllNotesOff(); };

    learnHelpLabel.setText("Learn: choose a control, press Learn CC, then move a knob or fader. You can also right-click "
                           "any control. Mappings are saved with the sound; edit amounts and bypass in the Mod Matrix."
                           "\n\nVelocity, sustain, channel/poly pressure, pitch bend and CC74 are supported. AU follows "
                           "DAW tempo; standalone ARP/SEQ use the patch BPM.",
                           juce::dontSendNotification);
    ApplyAccentColours(learnButton, AccentColour(0));
    ApplyAccentColours(panicButton, AccentColour(4));

    // Has to follow the AddQuiet loop, which makes every child visible. resized() skips the same
    // widgets when hosted, so they would otherwise stay visible without bounds.
    if (hosted)
        for (juce::Component* child : std::initializer_list<juce::Component*>{
                 &inputsViewport, &autoEnableToggle, &channelCombo, &channelCaption, &bendSlider, &bendCaption})
            child->setVisible(false);

    // The rows are created before setSize, while the viewport still has no width. setSize then
    // triggers resized(), which gives them their real width and hides the mapping widgets, since
    // mappingOpen starts false.
    RefreshInputs();
    setSize(kMidiSettingsPanelWidth, MidiSettingsPanelHeight(hosted, false));
    startTimerHz(5);
}

MidiSettingsPanel::~MidiSettingsPanel()
{
    // The timer goes first so that no callback can reach widgets that are being taken apart.
    stopTimer();
    // inputsContent is declared after the viewport and is therefore destroyed before it, so it is
    // detached here.
    inputsViewport.setViewedComponent(nullptr, false);
    // The slider was given the look-and-feel directly, so clearing the panel's own pointer would
    // not clear this one.
    bendSlider.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    inputToggles.clear();
}

// Adds a child that does not take keyboard focus when clicked, so focus stays where it was while
// the mouse works the panel.
void MidiSettingsPanel::AddQuiet(juce::Component& child)
{
    addAndMakeVisible(child);
    child.setWantsKeyboardFocus(false);
    child.setMouseClickGrabsKeyboardFocus(false);
}

void MidiSettingsPanel::ToggleMapping()
{
    // Flipped first, because the button text, the height and the layout below all read the new
    // state.
    mappingOpen = !mappingOpen;
    mappingToggle.setButtonText(mappingOpen ? "CONTROLLER MAPPING  -" : "CONTROLLER MAPPING  +");
    setSize(getWidth(), MidiSettingsPanelHeight(hosted, mappingOpen));
    resized();
}

// Cuts strips off the top of one shrinking rectangle, so the order of the Row calls is the order
// on screen, and a Row call without a setBounds is a gap. Each strip is clipped to what remains,
// so a panel that is too short gives its last widgets zero height. When a strip height changes,
// MidiSettingsPanelHeight must change with it.
void MidiSettingsPanel::resized()
{
    auto area = getLocalBounds().reduced(16);
    area.setSize(juce::jmax(0, area.getWidth()), juce::jmax(0, area.getHeight()));
    titleLabel.setBounds(Row(area, 30));
    descriptionLabel.setBounds(Row(area, 52));
    Row(area, 6);
    if (!hosted) {
        inputsViewport.setBounds(Row(area, 120));
        autoEnableToggle.setBounds(Row(area, 32));
        Row(area, 6);
        // Captions and fields are halved in the same way, so each caption sits above its field. At
        // the standard width of 560 the inner width is 528, each half is 264 and the combo gets
        // 256 after its gap of 8.
        auto captions = Row(area, 24);
        channelCaption.setBounds(captions.removeFromLeft(captions.getWidth() / 2));
        bendCaption.setBounds(captions);
        auto fields = Row(area, 36);
        auto left = fields.removeFromLeft(fields.getWidth() / 2);
        channelCombo.setBounds(left.withTrimmedRight(juce::jmin(8, left.getWidth())));
        bendSlider.setBounds(fields);
        Row(area, 12);
    }
    monitorLabel.setBounds(Row(area, 40));
    Row(area, 12);
    auto actions = Row(area, 34);
    // The panic button takes its 150 from the right first and the mapping toggle fills the rest:
    // 528 - 150 - 8 = 370.
    panicButton.setBounds(actions.removeFromRight(juce::jmin(150, actions.getWidth())));
    mappingToggle.setBounds(actions.withTrimmedRight(juce::jmin(8, actions.getWidth())));

    // Visibility is tied to mappingOpen on every layout, which also undoes the visible state the
    // constructor gave these widgets.
    for (juce::Component* child : std::initializer_list<juce::Component*>{&learnTargetCombo, &learnButton,
                                                                          &cancelLearnButton, &learnHelpLabel})
        child->setVisible(mappingOpen);
    if (mappingOpen) {
        Row(area, 10);
        learnTargetCombo.setBounds(Row(area, 36));
        Row(area, 8);
        auto buttons = Row(area, 36);
        learnButton.setBounds(buttons.removeFromLeft(juce::jmin(110, buttons.getWidth())));
        buttons.removeFromLeft(juce::jmin(8, buttons.getWidth()));
        cancelLearnButton.setBounds(buttons.removeFromLeft(juce::jmin(136, buttons.getWidth())));
        Row(area, 8);
        learnHelpLabel.setBounds(area);
    }
    // Comes last because the row width is derived from the viewport bounds set above.
    LayoutInputRows();
}

void MidiSettingsPanel::LayoutInputRows()
{
    // Leaves 14 pixels for the 12-pixel scroll bar and a small margin. The minimum of 1 covers the
    // call made before the viewport has a size.
    const int width = juce::jmax(1, inputsViewport.getWidth() - 14);
    // Three devices need 114 pixels and fit the 120-pixel viewport; four need 152 and scroll. The
    // minimum of 40 leaves room for the label shown when there are no devices.
    inputsContent.setSize(width, juce::jmax(kInputRowHeight * static_cast<int>(inputToggles.size()), 40));
    for (std::size_t i = 0; i < inputToggles.size(); ++i)
        inputToggles[i]->setBounds(0, kInputRowHeight * static_cast<int>(i), width, 36);
    noInputsLabel.setBounds(inputsContent.getLocalBounds());
}

// Rebuilds the rows when the device list differs from the last one seen, and otherwise just
// updates their states. A rebuild destroys the toggles, so this must not be called from a toggle's
// own onClick.
void MidiSettingsPanel::RefreshInputs()
{
    if (hosted)
        return;
    const juce::Array<juce::MidiDeviceInfo> devices = audio.GetMidiInputs();
    juce::String signature;
    for (const auto& device : devices)
        signature << device.name << "|" << device.identifier << "\n";
    // The child count forces the first build even without devices, when both signatures are empty.
    // Afterwards the label is a child of inputsContent, so the count stays above zero.
    if (signature != deviceSignature || inputsContent.getNumChildComponents() == 0) {
        deviceSignature = signature;
        inputsContent.removeAllChildren();
        inputToggles.clear();
        toggleIdentifiers.clear();
        for (const auto& device : devices) {
            auto toggle = std::make_unique<juce::ToggleButton>(device.name);
            toggle->setWantsKeyboardFocus(false);
            // The raw pointer stays valid because the toggle owns this lambda, and moving the
            // unique_ptr below does not move the button. The identifier is captured by value, so
            // it outlives the local device array.
            toggle->onClick = [this, identifier = device.identifier, raw = toggle.get()] {
                audio.SetMidiInputEnabled(identifier, raw->getToggleState());
            };
            inputsContent.addAndMakeVisible(*toggle);
            inputToggles.push_back(std::move(toggle));
            // Kept index for index with inputToggles; the state loop below pairs the two lists by
            // position.
            toggleIdentifiers.add(device.identifier);
        }
        noInputsLabel.setText("No MIDI inputs detected. Connect your keyboard or controller.", juce::dontSendNotification);
        inputsContent.addChildComponent(noInputsLabel);
        noInputsLabel.setVisible(devices.isEmpty());
        LayoutInputRows();
    }
    // Runs on unchanged lists as well, so an input switched elsewhere shows up here. No
    // notification is sent, so the onClick handlers do not write the state back.
    for (std::size_t i = 0; i < inputToggles.size(); ++i)
        inputToggles[i]->setToggleState(audio.IsMidiInputEnabled(toggleIdentifiers[static_cast<int>(i)]),
                                        juce::dontSendNotification);
}

void MidiSettingsPanel::timerCallback()
{
    // At 5 ticks a second this looks for device changes about once a second, while the monitor
    // below is polled on every tick.
    if (++tickCount % 5 == 0)
        RefreshInputs();
    const MidiActivity activity = audio.GetMidiActivity();
    // The counter tells a repeated identical message from no message. Several messages between two
    // ticks show as one line, and the FILTERED mark uses the receive channel set at the time of
    // the tick.
    if (activity.counter == lastActivity)
        return;
    lastActivity = activity.counter;
    monitorLabel.setText(MidiMonitorText(activity.message, audio.GetMidiChannel()), juce::dontSendNotification);
    monitorLabel.setColour(juce::Label::textColourId, AccentColour(3));
}

void MidiSettingsPanel::paint(juce::Graphics& g) { PaintPanelFrame(g, getLocalBounds().toFloat()); }

} // namespace kestrune::desktop
