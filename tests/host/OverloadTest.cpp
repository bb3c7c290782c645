// More events than a block can hold, and a MIDI queue that overflowed: no note may hang.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::desktop::test {
namespace {

void PushFromDevice(KestruneAudio& audio, const juce::MidiMessage& message, int count = 1)
{
    juce::MidiMessage stamped = message;
    stamped.setTimeStamp(0.0); // long ago: offset 0 of the next block
    for (int i = 0; i < count; ++i)
        audio.handleIncomingMidiMessage(nullptr, stamped);
}

// 4000 queued events leave room for 96 host events; the 97th, at sample 300, overflows the
// block: the host events from there on are dropped and every note stops at sample 300.
TEST(Overload, MoreThan4096EventsReleaseEveryNoteWhereTheFirstWasDropped)
{
    HostedAudio host;
    PushFromDevice(host.audio(), juce::MidiMessage::controllerEvent(1, 7, 100), 4000);
    std::vector<TimedMessage> midi = {NoteOn(1, 60, 100, 5), NoteOn(2, 64, 100, 6)};
    for (int i = 0; i < 94; ++i)
        midi.push_back(Controller(1, 7, 90, 200));
    midi.push_back(NoteOn(1, 67, 100, 300)); // the 97th: dropped
    midi.push_back(NoteOff(1, 60, 400));
    host.Block(midi);
    EXPECT_GT(PeakOf(host.Channel(0), 10, 300), 0.05f);
    EXPECT_TRUE(host.KeysDown().empty());
    host.Blocks(2);
    EXPECT_TRUE(host.Sounding().empty());
    EXPECT_LT(PeakOf(host.Channel(0), 0, kBlock), 0.01f); // what is left is the DC blocker settling

    // The next block is an ordinary block again.
    host.Block({NoteOn(1, 62, 100)});
    EXPECT_EQ(host.Sounding(), (std::set<int>{62}));
}

TEST(Overload, ExactlyFilledBlocksDropNothing)
{
    HostedAudio host;
    PushFromDevice(host.audio(), juce::MidiMessage::controllerEvent(1, 7, 100), 4000);
    std::vector<TimedMessage> midi;
    for (int i = 0; i < 95; ++i)
        midi.push_back(Controller(1, 7, 90, 100));
    midi.push_back(NoteOn(1, 60, 100, 300)); // the 96th: 4096 events in all
    host.Block(midi);
    EXPECT_EQ(host.KeysDown(), (std::set<int>{60}));
}

// Channel 3's note-off is lost in a full queue: the next block releases channel 3 as a whole and
// skips its events queued before the loss; other channels play on. (That block drains 4096
// events, so it must bring no host event of its own, or the block would overflow.)
TEST(Overload, AFullQueueReleasesTheChannelThatLostEvents)
{
    HostedAudio host;
    host.Block({NoteOn(3, 60, 100), NoteOn(4, 72, 100)});
    ASSERT_EQ(host.Sounding(), (std::set<int>{60, 72}));

    PushFromDevice(host.audio(), juce::MidiMessage::noteOn(3, 62, std::uint8_t{100})); // queued before the loss
    PushFromDevice(host.audio(), juce::MidiMessage::controllerEvent(2, 7, 100), 4095);  // the queue is full now
    PushFromDevice(host.audio(), juce::MidiMessage::noteOff(3, 60));                    // lost
    host.Block();
    EXPECT_EQ(host.KeysDown(), (std::set<int>{72}));
    host.Block();
    EXPECT_EQ(host.Sounding(), (std::set<int>{72}));

    host.Block({NoteOn(3, 67, 100)});
    EXPECT_EQ(host.Sounding(), (std::set<int>{67, 72}));
}

TEST(Overload, AnAllNotesOffRequestIgnoresTheMidiOfItsBlock)
{
    HostedAudio host;
    host.Block({NoteOn(1, 60, 100)});
    host.audio().SetMidiChannel(0); // unchanged: no request
    host.Block({NoteOn(1, 64, 100)});
    EXPECT_EQ(host.Sounding(), (std::set<int>{60, 64}));

    host.audio().SetMidiChannel(5); // a change releases everything at the next block
    host.Block({NoteOn(5, 67, 100, 10)});
    host.Block();
    EXPECT_TRUE(host.Sounding().empty());
    EXPECT_TRUE(host.KeysDown().empty());
    host.Block({NoteOn(5, 67, 100, 10)});
    EXPECT_EQ(host.KeysDown(), (std::set<int>{67}));
}

TEST(Overload, TheReceiveChannelFiltersHostMidiButMidiActivityStillShowsIt)
{
    HostedAudio host;
    host.audio().SetMidiChannel(3);
    host.Block();
    const std::uint64_t before = host.audio().GetMidiActivity().counter;
    host.Block({NoteOn(5, 60, 100)});
    EXPECT_TRUE(host.KeysDown().empty());
    const MidiActivity activity = host.audio().GetMidiActivity();
    EXPECT_EQ(activity.counter, before + 1);
    EXPECT_EQ(activity.message, 0x94 + 60 * 256 + 100 * 65536);
    host.Block({NoteOn(3, 62, 100)});
    EXPECT_EQ(host.KeysDown(), (std::set<int>{62}));
}

} // namespace
} // namespace kestrune::desktop::test
