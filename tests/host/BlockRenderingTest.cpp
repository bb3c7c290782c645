// Sample-accurate event merging, the output channel layouts and long blocks.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::desktop::test {
namespace {

// A device message whose time stamp lies after the block's time lands on the block's last sample.
juce::MidiMessage Stamped(juce::MidiMessage message, double seconds)
{
    message.setTimeStamp(seconds);
    return message;
}
constexpr double kFarFuture = 1.0e9;

TEST(BlockRendering, ANoteAtSampleOneHundredLeavesEverySampleBeforeItSilent)
{
    HostedAudio host;
    host.Block({NoteOn(1, 69, 127, 100)});
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& channel = host.Channel(c);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(channel[static_cast<std::size_t>(i)], 0.0f) << "channel " << c << " sample " << i;
        EXPECT_GT(PeakOf(channel, 100, 140), 0.05f) << "channel " << c;
    }
}

TEST(BlockRendering, EventPositionsOutsideTheBlockAreClampedToItsEnds)
{
    HostedAudio early;
    early.Block({NoteOn(1, 69, 127, -50)});
    EXPECT_GT(PeakOf(early.Channel(0), 0, 40), 0.05f); // handled at sample 0

    HostedAudio late;
    late.Block({NoteOn(1, 69, 127, 900)}); // handled at the block end: nothing rendered yet
    EXPECT_EQ(PeakOf(late.Channel(0), 0, kBlock), 0.0f);
    EXPECT_EQ(late.Sounding(), (std::set<int>{69}));
}

// The host note-on and a queued note-off for the same key share the last sample (the queued one
// is scheduled there): the host event goes first, so the key ends up released.
TEST(BlockRendering, HostEventsComeBeforeQueuedEventsAtTheSameOffset)
{
    HostedAudio host;
    host.audio().handleIncomingMidiMessage(nullptr, Stamped(juce::MidiMessage::noteOff(1, 60), kFarFuture));
    host.Block({NoteOn(1, 60, 100, 100)}, 101); // offset 100 is the last sample of a 101-sample block
    EXPECT_TRUE(host.KeysDown().empty());

    // The other way round the queued note-on would stay held: check that the queue is not late.
    HostedAudio reversed;
    reversed.audio().handleIncomingMidiMessage(nullptr, Stamped(juce::MidiMessage::noteOn(1, 60, std::uint8_t{100}), kFarFuture));
    reversed.Block({NoteOff(1, 60, 100)}, 101);
    EXPECT_EQ(reversed.KeysDown(), (std::set<int>{60}));
}

TEST(BlockRendering, QueuedEventsBeforeAHostEventAreHandledBeforeIt)
{
    HostedAudio host;
    // Stamped long ago: offset 0, before the host note-off at 50.
    host.audio().handleIncomingMidiMessage(nullptr, Stamped(juce::MidiMessage::noteOn(1, 60, std::uint8_t{100}), 0.0));
    host.Block({NoteOff(1, 60, 50)});
    EXPECT_TRUE(host.KeysDown().empty());
    EXPECT_GT(PeakOf(host.Channel(0), 0, 50), 0.05f);
}

TEST(BlockRendering, StereoMonoAndThreeChannelOutputs)
{
    // Panned towards the left, so that the two channels differ.
    const std::vector<TimedMessage> chord = {Controller(1, 10, 20), NoteOn(1, 60, 100), NoteOn(1, 67, 80, 30)};
    const dsp::Patch panned = SinePatch();
    HostedAudio stereo(panned);
    stereo.Block(chord);
    HostedAudio mono(panned);
    mono.Block(chord, kBlock, 1);
    HostedAudio three(panned);
    three.Block(chord, kBlock, 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kBlock); ++i) {
        const float average = (stereo.Channel(0)[i] + stereo.Channel(1)[i]) * 0.5f;
        ASSERT_EQ(mono.Channel(0)[i], average) << i;
        ASSERT_EQ(three.Channel(0)[i], stereo.Channel(0)[i]) << i;
        ASSERT_EQ(three.Channel(1)[i], stereo.Channel(1)[i]) << i;
        ASSERT_EQ(three.Channel(2)[i], 0.0f) << i; // cleared, never written
    }
    EXPECT_GT(PeakOf(stereo.Channel(0), 0, kBlock), 2.0f * PeakOf(stereo.Channel(1), 0, kBlock));
}

TEST(BlockRendering, NullChannelsAreSkippedAndNoMidiBufferIsFine)
{
    juce::MidiKeyboardState keyboard;
    auto audio = std::make_unique<KestruneAudio>(keyboard, true);
    audio->Prepare(kRate, kBlock);
    std::vector<float> right(kBlock, 3.0f);
    float* channels[2] = {nullptr, right.data()};
    audio->ProcessHostBlock(channels, 2, kBlock, nullptr, HostBlockInfo{});
    // Without a first channel the engine output has nowhere to go; the second is only cleared.
    EXPECT_EQ(PeakOf(right, 0, kBlock), 0.0f);
}

// A 20000-sample block renders in two engine pieces; the result equals the same music rendered
// in four 5000-sample blocks.
TEST(BlockRendering, TwentyThousandSampleBlocksMatchShorterBlocks)
{
    constexpr int kLong = 20000;
    HostedAudio whole(SinePatch(), kLong);
    whole.Block({NoteOn(1, 57, 100), NoteOn(1, 64, 100, 17000)}, kLong);
    const std::vector<float> wholeLeft = whole.Channel(0);

    HostedAudio pieces(SinePatch(), kLong);
    std::vector<float> joined;
    for (int b = 0; b < 4; ++b) {
        std::vector<TimedMessage> midi;
        if (b == 0)
            midi.push_back(NoteOn(1, 57, 100));
        if (b == 3)
            midi.push_back(NoteOn(1, 64, 100, 2000));
        pieces.Block(midi, 5000);
        joined.insert(joined.end(), pieces.Channel(0).begin(), pieces.Channel(0).end());
    }
    ASSERT_EQ(joined.size(), wholeLeft.size());
    for (std::size_t i = 0; i < joined.size(); ++i)
        ASSERT_NEAR(wholeLeft[i], joined[i], 1e-6f) << i;
    EXPECT_GT(PeakOf(wholeLeft, 16384, 17000), 0.05f);
    EXPECT_EQ(whole.Sounding(), (std::set<int>{57, 64}));
}

TEST(BlockRendering, TheScopeHoldsEveryFourthOutputSample)
{
    HostedAudio host;
    host.Block({NoteOn(1, 60, 100)});
    std::vector<float> left(128), right(128);
    host.audio().ReadScope(left.data(), 128, right.data(), 128);
    for (std::size_t i = 0; i < 128; ++i) {
        ASSERT_EQ(left[i], host.Channel(0)[4 * i + 3]) << i;
        ASSERT_EQ(right[i], host.Channel(1)[4 * i + 3]) << i;
    }
}

} // namespace
} // namespace kestrune::desktop::test
