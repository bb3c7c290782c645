// The standalone host's MIDI inputs as devices come and go, through a scripted device set.
#include "HostTestSupport.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::desktop::test {
namespace {

// Fixture for a standalone host whose devices are scripted. The device state and the temporary
// home belong to the fixture, not to the audio object, so calling Start again acts as a restart
// with the same devices and the same settings file.
class MidiInputs : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start()
    {
        // The old instance goes first; otherwise the new one would be built, and read the
        // settings, while the old one still existed.
        audio_.reset();
        audio_ = std::make_unique<KestruneAudio>(keyboard_, false, std::make_unique<ScriptedMidiDevices>(devices_));
        audio_->QueuePatch(SinePatch());
    }

    // Looks the device up in the settings file itself, not in the running host. `enabled` is
    // written only when an entry is found, so callers preset it to the opposite of what they
    // expect.
    bool MapEntry(const juce::String& id, bool& enabled) const
    {
        const auto root = juce::parseXML(home_.ReadSettings());
        if (root == nullptr)
            return false;
        for (auto* input : root->getChildWithTagNameIterator("Input"))
            if (input->getStringAttribute("id") == id) {
                enabled = input->getBoolAttribute("enabled");
                return true;
            }
        return false;
    }

    // Plays a note from a MIDI input and renders a block; the notes held after it.
    void PlayFromInput(int channel, int note)
    {
        // The callback is called directly with no source device, so notes can be played whatever
        // is plugged in; the following block makes them take effect.
        audio_->handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(channel, note, std::uint8_t{100}));
        Block();
    }
    void Block() { DeviceBlock(*audio_, left_, right_); }
    std::set<int> Keys() const { return NotesOf(audio_->GetKeyMasks().keys); }

    TempHome home_;
    std::shared_ptr<ScriptedMidiDevices::State> devices_ = std::make_shared<ScriptedMidiDevices::State>();
    juce::MidiKeyboardState keyboard_;
    std::unique_ptr<KestruneAudio> audio_;
    std::vector<float> left_, right_;
};

TEST_F(MidiInputs, AutoEnableDecidesNewDevicesAndEveryOneIsWritten)
{
    struct Case {
        bool autoEnable;
        bool expected;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.autoEnable);
        const juce::String id = c.autoEnable ? "on" : "off";
        audio_->SetAutoEnableMidiInputs(c.autoEnable);
        // Each round plugs a new id, because the setting decides only devices without a stored
        // choice. "on" stays plugged in during the second round.
        Plug(*devices_, id);
        audio_->RefreshMidiInputs();
        EXPECT_EQ(audio_->IsMidiInputEnabled(id), c.expected);
        bool stored = !c.expected;
        ASSERT_TRUE(MapEntry(id, stored));
        EXPECT_EQ(stored, c.expected);
    }
}

TEST_F(MidiInputs, AUserDisabledDeviceStaysDisabledAcrossUnplugReplugAndRestart)
{
    Plug(*devices_, "k");
    audio_->RefreshMidiInputs();
    ASSERT_TRUE(audio_->IsMidiInputEnabled("k"));
    audio_->SetMidiInputEnabled("k", false);

    Unplug(*devices_, "k");
    audio_->RefreshMidiInputs();
    devices_->enabled.clear(); // a reconnected device comes back in the manager's default state
    Plug(*devices_, "k");
    // The returning device reports itself enabled, and the refresh has to put the stored choice
    // above that.
    devices_->enabled["k"] = true;
    audio_->RefreshMidiInputs();
    EXPECT_FALSE(audio_->IsMidiInputEnabled("k"));

    Start(); // the choice survives a restart through the file
    audio_->RefreshMidiInputs();
    EXPECT_FALSE(audio_->IsMidiInputEnabled("k"));
}

TEST_F(MidiInputs, UnpluggingAnEnabledDeviceReleasesAllNotesAtTheNextBlock)
{
    Plug(*devices_, "k");
    Plug(*devices_, "other");
    audio_->RefreshMidiInputs();
    audio_->SetMidiInputEnabled("other", false);
    // Uses up any release of notes queued by disabling "other", so that it cannot hit the note
    // played next.
    Block();
    PlayFromInput(1, 60);
    ASSERT_EQ(Keys(), std::set<int>{60});

    Unplug(*devices_, "other"); // a disabled device leaves the notes alone
    audio_->RefreshMidiInputs();
    Block();
    EXPECT_EQ(Keys(), std::set<int>{60});

    Unplug(*devices_, "k");
    audio_->RefreshMidiInputs();
    Block();
    EXPECT_TRUE(Keys().empty());
    bool stored = false;
    ASSERT_TRUE(MapEntry("k", stored));
    EXPECT_TRUE(stored); // the map keeps the absent device's choice
}

TEST_F(MidiInputs, ADeviceDisabledElsewhereIsPickedUpAndReleasesNotes)
{
    Plug(*devices_, "k");
    audio_->RefreshMidiInputs();
    PlayFromInput(1, 64);
    // Here the device never went away, so its changed state counts as a new choice and is written
    // to the file. After a reconnection it is the other way round and the stored choice wins.
    devices_->enabled["k"] = false; // e.g. the framework's own device settings
    audio_->RefreshMidiInputs();
    Block();
    EXPECT_TRUE(Keys().empty());
    bool stored = true;
    ASSERT_TRUE(MapEntry("k", stored));
    EXPECT_FALSE(stored);
}

TEST_F(MidiInputs, SettingTheSameChannelTwiceReleasesNotesOnce)
{
    PlayFromInput(5, 60);
    // The first call changes the channel from the default 0, which takes all channels, to 5 and
    // releases the note. The second call changes nothing, so the new note must stay held.
    audio_->SetMidiChannel(5);
    Block();
    EXPECT_TRUE(Keys().empty());

    PlayFromInput(5, 62);
    audio_->SetMidiChannel(5);
    Block();
    EXPECT_EQ(Keys(), std::set<int>{62});
}

} // namespace
} // namespace kestrune::desktop::test
