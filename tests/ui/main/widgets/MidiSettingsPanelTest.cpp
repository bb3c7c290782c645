// The MIDI settings panel on a real audio host with scripted MIDI inputs: its sizes and visible
// rows in both programs, the input list as devices come and go, and the monitor's texts for
// messages that arrive through the host's MIDI input entry.
#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "tests/host/MidiTestSupport.h"
#include "ui/main/MidiSettingsPanel.h"
#include "ui/testing/ComponentSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kestrune::desktop {
namespace {

// The audio side for a panel test. Standalone it owns scripted MIDI devices, hosted it gets none.
// The state is shared with those devices, so a test can plug and unplug inputs after the audio
// object has taken them over. Members are built in declaration order, so keys and devices must
// stay above audio, which uses both.
struct Host {
    explicit Host(bool hosted = false)
        : devices(std::make_shared<test::ScriptedMidiDevices::State>()),
          audio(std::make_unique<KestruneAudio>(keys, hosted,
                                                hosted ? nullptr : std::make_unique<test::ScriptedMidiDevices>(devices)))
    {
    }
    juce::MidiKeyboardState keys;
    std::shared_ptr<test::ScriptedMidiDevices::State> devices;
    std::unique_ptr<KestruneAudio> audio;
};

// Looks at direct children only and returns the first viewport, or nullptr if there is none.
// InputRows uses the result without a check, so the panel passed to it must have one.
juce::Viewport* InputsViewport(juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*>(child))
            return viewport;
    return nullptr;
}

// The visible children of the inputs list: toggles by name, the empty-list label by its text.
std::vector<juce::String> InputRows(juce::Component& panel)
{
    std::vector<juce::String> rows;
    auto* viewport = InputsViewport(panel);
    for (auto* child : viewport->getViewedComponent()->getChildren()) {
        // Hidden children are left out, so the result is what the user sees, whatever else the
        // list still holds.
        if (!child->isVisible())
            continue;
        if (auto* label = dynamic_cast<juce::Label*>(child))
            rows.push_back(label->getText());
        else if (auto* button = dynamic_cast<juce::Button*>(child))
            rows.push_back(button->getButtonText() + (button->getToggleState() ? " [on]" : " [off]"));
    }
    return rows;
}

// Calls the timer callback directly, so tests need no running message loop and no waiting, and the
// number of ticks is exact.
void Tick(MidiSettingsPanel& panel, int count = 1)
{
    for (int i = 0; i < count; ++i)
        panel.timerCallback();
}

juce::String MonitorText(juce::Component& panel)
{
    return testing::FindAs<juce::Label>(panel, "midi-monitor")->getText();
}

TEST(MidiMonitorText, MessagesByStatus)
{
    struct Row {
        int status, d1, d2, receive;
        const char* text;
    };
    // The low four bits of the status are the channel minus one, so 0xBF is channel 16. Pitch bend
    // joins two 7-bit values, d1 + 128 * d2: 0 and 64 give 8192, 127 and 127 give 16383. A note on
    // with velocity 0 reads as a note off. receive 0 accepts all channels; 1 marks a message on
    // channel 3 as FILTERED, and 3 does not.
    const Row rows[] = {
        {0x90, 60, 100, 0, "CH 1 / NOTE ON 60 / velocity 100"},
        {0x90, 60, 0, 0, "CH 1 / NOTE OFF 60 / velocity 0"},
        {0x80, 61, 64, 0, "CH 1 / NOTE OFF 61"},
        {0xA2, 60, 33, 0, "CH 3 / POLY PRESSURE / 60 / 33"},
        {0xBF, 74, 127, 0, "CH 16 / CC 74 / 127"},
        {0xD0, 90, 0, 0, "CH 1 / PRESSURE / 90"},
        {0xE0, 0, 64, 0, "CH 1 / PITCH BEND / 8192"},
        {0xE0, 127, 127, 1, "CH 1 / PITCH BEND / 16383"},
        {0xC4, 5, 0, 0, "CH 5 / MESSAGE RECEIVED"},
        {0x92, 60, 100, 1, "CH 3 / NOTE ON 60 / velocity 100 / FILTERED"},
        {0x92, 60, 100, 3, "CH 3 / NOTE ON 60 / velocity 100"},
    };
    // The message travels as one integer with the status in the lowest byte, then d1, then d2, and
    // is put together here in the same way.
    for (const Row& row : rows)
        EXPECT_EQ(MidiMonitorText(row.status + row.d1 * 256 + row.d2 * 65536, row.receive), row.text) << row.text;
}

TEST(MidiSettingsPanel, SizesAndVisibleRowsInBothPrograms)
{
    const char* const always[] = {"midi-monitor", "midi-mapping-toggle", "midi-panic"};
    const char* const device[] = {"midi-auto-enable", "midi-channel", "midi-bend-range"};
    const char* const mapping[] = {"midi-learn-target", "midi-learn", "midi-cancel-learn"};
    struct Row {
        bool hosted, open;
        int height;
    };
    // Opening the mapping section adds 200 px in both programs, and the device rows add 230 px
    // standalone: 448 - 218 and 648 - 418.
    for (const Row row : {Row{false, false, 448}, Row{false, true, 648}, Row{true, false, 218}, Row{true, true, 418}}) {
        SCOPED_TRACE(juce::String(row.hosted ? "hosted" : "standalone") + (row.open ? " open" : " closed"));
        Host host(row.hosted);
        MidiSettingsPanel panel(*host.audio, row.hosted, dsp::Patch{});
        auto* toggle = testing::FindAs<juce::Button>(panel, "midi-mapping-toggle");
        // Runs the button's handler directly, without a mouse. One call opens the section, which
        // starts closed.
        if (row.open)
            toggle->onClick();
        EXPECT_EQ(panel.getWidth(), kMidiSettingsPanelWidth);
        EXPECT_EQ(panel.getHeight(), row.height);
        // The free function has to agree with the size the panel gives itself, since it can be
        // used without a panel at hand.
        EXPECT_EQ(MidiSettingsPanelHeight(row.hosted, row.open), row.height);
        EXPECT_EQ(toggle->getButtonText(), row.open ? "CONTROLLER MAPPING  -" : "CONTROLLER MAPPING  +");
        for (const char* id : always)
            EXPECT_TRUE(testing::FindById(panel, id)->isVisible()) << id;
        for (const char* id : device)
            EXPECT_EQ(testing::FindById(panel, id)->isVisible(), !row.hosted) << id;
        EXPECT_EQ(InputsViewport(panel)->isVisible(), !row.hosted);
        for (const char* id : mapping) {
            auto* child = testing::FindById(panel, id);
            EXPECT_EQ(child->isVisible(), row.open) << id;
            if (row.open) { // every row lies inside the panel's 16 px margin
                EXPECT_TRUE(panel.getLocalBounds().reduced(16).contains(child->getBounds())) << id;
            }
        }
        auto* monitor = testing::FindById(panel, "midi-monitor");
        EXPECT_EQ(monitor->getHeight(), 40);
        // The sum follows the rows above the monitor. Hosted it is 104; standalone the input list
        // and the device rows add 230, the same difference as in the panel heights, for 334.
        EXPECT_EQ(monitor->getY(), row.hosted ? 16 + 30 + 52 + 6 : 16 + 30 + 52 + 6 + 120 + 32 + 6 + 24 + 36 + 12);
    }
}

TEST(MidiSettingsPanel, TheInputListFollowsTheDevices)
{
    Host host;
    MidiSettingsPanel panel(*host.audio, false, dsp::Patch{});
    // With no inputs the list still has one row, a label with the hint, so a row count of 1 does
    // not mean one device.
    EXPECT_EQ(InputRows(panel), std::vector<juce::String>{"No MIDI inputs detected. Connect your keyboard or controller."});
    EXPECT_EQ(InputsViewport(panel)->getViewedComponent()->getHeight(), 40);

    test::Plug(*host.devices, "a");
    test::Plug(*host.devices, "b");
    // Set before the list is read again, so input b must show up as on without a click.
    host.devices->enabled["b"] = true;
    Tick(panel, 4);
    EXPECT_EQ(InputRows(panel).size(), 1u) << "the list is read again on every fifth tick";
    Tick(panel);
    // The fifth tick reads the devices: the hint is gone, and both inputs show with their enabled
    // state.
    EXPECT_EQ(InputRows(panel), (std::vector<juce::String>{"Keys a [off]", "Keys b [on]"}));
    EXPECT_EQ(InputsViewport(panel)->getViewedComponent()->getHeight(), 76);

    auto* first = dynamic_cast<juce::Button*>(InputsViewport(panel)->getViewedComponent()->getChildComponent(0));
    ASSERT_NE(first, nullptr);
    // The state is set silently and the handler called afterwards, as a real click changes the
    // toggle first. The handler must then find the new state and pass it to the host.
    first->setToggleState(true, juce::dontSendNotification);
    first->onClick();
    EXPECT_TRUE(host.audio->IsMidiInputEnabled("a"));

    test::Unplug(*host.devices, "a");
    // Five ticks are a full period, so exactly one reading falls within them. The remaining input
    // keeps its on state when the other one goes.
    Tick(panel, 5);
    EXPECT_EQ(InputRows(panel), std::vector<juce::String>{"Keys b [on]"});
}

TEST(MidiSettingsPanel, TheMonitorShowsMessagesFromTheHostsMidiInput)
{
    Host host;
    MidiSettingsPanel panel(*host.audio, false, dsp::Patch{});
    EXPECT_EQ(MonitorText(panel), "Waiting for MIDI input...");
    struct Row {
        juce::MidiMessage message;
        int receive;
        const char* text;
    };
    // The last row arrives on channel 3 while the host listens to channel 1: the monitor still
    // shows it, with FILTERED added, so a user can see why nothing sounds.
    const Row rows[] = {
        {juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0, "CH 1 / NOTE ON 60 / velocity 100"},
        {juce::MidiMessage::pitchWheel(1, 8192), 0, "CH 1 / PITCH BEND / 8192"},
        {juce::MidiMessage::programChange(4, 9), 0, "CH 4 / MESSAGE RECEIVED"},
        {juce::MidiMessage::controllerEvent(3, 74, 20), 1, "CH 3 / CC 74 / 20 / FILTERED"},
    };
    for (const Row& row : rows) {
        // The channel is set before the message comes in, since the filter mark in the text
        // depends on it.
        host.audio->SetMidiChannel(row.receive);
        host.audio->handleIncomingMidiMessage(nullptr, row.message);
        // The panel picks up messages on its timer, so the text changes on the tick and is not
        // expected before it.
        Tick(panel);
        EXPECT_EQ(MonitorText(panel), row.text);
    }
    Tick(panel);
    EXPECT_EQ(MonitorText(panel), "CH 3 / CC 74 / 20 / FILTERED") << "no new message, no new text";
}

// One 256-sample block of the device callback, as the audio device would run it.
void DeviceBlock(KestruneAudio& audio)
{
    // No inputs and two outputs; the samples are thrown away, as the tests only need the block to
    // be processed.
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    audio.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, 256, juce::AudioIODeviceCallbackContext{});
}

TEST(MidiSettingsPanel, ItsControlsGoStraightToTheHost)
{
    Host host;
    // Set before the panel is built, to show that it starts from the host's values and not from
    // defaults of its own.
    host.audio->SetMidiChannel(4);
    host.audio->SetPitchBendRange(12);
    MidiSettingsPanel panel(*host.audio, false, dsp::Patch{});
    auto* channel = testing::FindAs<juce::ComboBox>(panel, "midi-channel");
    auto* bend = testing::FindAs<juce::Slider>(panel, "midi-bend-range");
    EXPECT_EQ(channel->getText(), "Channel 4");
    EXPECT_EQ(bend->getValue(), 12.0);

    // Item ids are the channel plus one, as JUCE keeps id 0 for no selection: 1 is Omni, stored as
    // 0, and 17 is channel 16. The synchronous notification makes the handler run before the next
    // line reads the host.
    channel->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(host.audio->GetMidiChannel(), 0) << "Omni";
    channel->setSelectedId(17, juce::sendNotificationSync);
    EXPECT_EQ(host.audio->GetMidiChannel(), 16);
    bend->setValue(48.0, juce::sendNotificationSync);
    EXPECT_EQ(host.audio->GetPitchBendRange(), 48);
    auto* autoEnable = testing::FindAs<juce::Button>(panel, "midi-auto-enable");
    // Flips whatever the host has now, so the click is a real change under either default.
    autoEnable->setToggleState(!host.audio->GetAutoEnableMidiInputs(), juce::dontSendNotification);
    autoEnable->onClick();
    EXPECT_EQ(host.audio->GetAutoEnableMidiInputs(), autoEnable->getToggleState());
}

TEST(MidiSettingsPanel, AllNotesOffSilencesWhatTheInputPlays)
{
    Host host;
    MidiSettingsPanel panel(*host.audio, false, dsp::Patch{});
    host.audio->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)));
    host.audio->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(100)));
    // Voices start when blocks are processed, not when the messages come in, so some blocks have
    // to run before counting.
    for (int i = 0; i < 4; ++i)
        DeviceBlock(*host.audio);
    // Two voices must be sounding first; otherwise the zero after the button press would prove
    // nothing.
    ASSERT_EQ(ActiveVoicesOf(host.audio->GetVoiceStatus()), 2);

    testing::FindAs<juce::Button>(panel, "midi-panic")->onClick();
    // The button acts through the audio side, so blocks are needed again. Both voices have to be
    // gone within these 4 * 256 = 1024 samples.
    for (int i = 0; i < 4; ++i)
        DeviceBlock(*host.audio);
    EXPECT_EQ(ActiveVoicesOf(host.audio->GetVoiceStatus()), 0);
    // The key must be released in the key display too, not just in the voices.
    EXPECT_FALSE(host.audio->GetKeyMasks().keys.Has(60));
}

TEST(MidiSettingsPanel, LearnOffersModulatableControlsAndWaitsForAChoice)
{
    Host host;
    MidiSettingsPanel panel(*host.audio, false, dsp::Patch{});
    auto* learn = testing::FindAs<juce::Button>(panel, "midi-learn");
    auto* targets = testing::FindAs<juce::ComboBox>(panel, "midi-learn-target");
    const std::vector<dsp::ControlId> ids = MidiLearnControls();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(targets->getNumItems(), static_cast<int>(ids.size()));
    // Macro and retired controls must not be offered as learn targets.
    EXPECT_TRUE(std::none_of(ids.begin(), ids.end(), [](dsp::ControlId id) {
        return dsp::IsMacroControl(id) || dsp::IsRetiredControl(id);
    }));
    // Nothing is chosen yet, so there is no target that a press could send.
    EXPECT_FALSE(learn->isEnabled());

    dsp::ControlId learned = dsp::kNoControl;
    panel.onLearnControl = [&](dsp::ControlId id) { learned = id; };
    // The list's item ids are the control id plus one, again because 0 means no selection. The
    // chosen control has to come back through onLearnControl without that offset.
    targets->setSelectedId(static_cast<int>(ids[3]) + 1, juce::sendNotificationSync);
    EXPECT_TRUE(learn->isEnabled());
    learn->onClick();
    EXPECT_EQ(learned, ids[3]);
}

} // namespace
} // namespace kestrune::desktop
