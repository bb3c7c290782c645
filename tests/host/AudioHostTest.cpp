// Construction, the standalone device block with its patch hand-over, the transport, and the
// status the user interface reads.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace kestrune::desktop::test {
namespace {

TEST(AudioHost, ConstructionStartsNoTimerAndNamesItsOutput)
{
    juce::MidiKeyboardState keyboard;
    auto hosted = std::make_unique<KestruneAudio>(keyboard, true);
    EXPECT_FALSE(hosted->isTimerRunning());
    EXPECT_EQ(hosted->GetOutputName(), juce::String("DAW output"));
    EXPECT_EQ(hosted->GetAudioDeviceType(), juce::String());
    EXPECT_EQ(hosted->GetSampleRate(), 48000.0);
    EXPECT_EQ(VoiceLimitOf(hosted->GetVoiceStatus()), 8);
    EXPECT_EQ(hosted->GetResetGeneration(), 0);
    for (int step : hosted->GetStepIndices())
        EXPECT_EQ(step, -1);
    const AudioLoadStats stats = hosted->GetLoadStats();
    EXPECT_FALSE(stats.active);
    EXPECT_EQ(stats.blockSize, 0);

    auto standalone = std::make_unique<KestruneAudio>(keyboard, false);
    EXPECT_FALSE(standalone->isTimerRunning());
    EXPECT_EQ(standalone->GetOutputName(), juce::String("No audio output"));
    EXPECT_EQ(standalone->GetAudioDeviceType(), juce::String()) << "no type chosen before the device opens";
}

// Four voices sound; 69 patches with a voice limit of 1 and then a 70th with 8 are queued. One
// engine patch change with the 70th keeps all four voices; any earlier patch reaching the engine
// would have cut them to one.
TEST(AudioHost, SeventyQueuedPatchesReachTheEngineAsOneChange)
{
    juce::MidiKeyboardState keyboard;
    auto audio = std::make_unique<KestruneAudio>(keyboard, false);
    audio->Prepare(kRate, kBlock);
    std::vector<float> left, right;
    for (int note = 60; note < 64; ++note)
        keyboard.noteOn(1, note, 0.8f);
    DeviceBlock(*audio, left, right);
    ASSERT_EQ(ActiveVoicesOf(audio->GetVoiceStatus()), 4);

    for (int i = 1; i <= 70; ++i) {
        dsp::Patch patch = SinePatch();
        patch.performance.voice_limit = i == 70 ? 8 : 1;
        patch.gain = 0.01f * static_cast<float>(i);
        audio->QueuePatch(patch);
    }
    dsp::VisualSnapshot snapshot;
    audio->TakeVisualSnapshot(snapshot);
    DeviceBlock(*audio, left, right);
    ASSERT_TRUE(audio->TakeVisualSnapshot(snapshot));
    EXPECT_FLOAT_EQ(snapshot.patch_values[0], 0.70f); // control 0 is the gain
    EXPECT_EQ(ActiveVoicesOf(audio->GetVoiceStatus()), 4);
    EXPECT_EQ(VoiceLimitOf(audio->GetVoiceStatus()), 8);

    // The next patch goes through the ring again and applies at the next block.
    dsp::Patch two = SinePatch();
    two.performance.voice_limit = 2;
    two.gain = 0.5f;
    audio->QueuePatch(two);
    DeviceBlock(*audio, left, right);
    EXPECT_EQ(ActiveVoicesOf(audio->GetVoiceStatus()), 2);
    EXPECT_EQ(VoiceLimitOf(audio->GetVoiceStatus()), 2);
    audio->TakeVisualSnapshot(snapshot);
    DeviceBlock(*audio, left, right);
    ASSERT_TRUE(audio->TakeVisualSnapshot(snapshot));
    EXPECT_FLOAT_EQ(snapshot.patch_values[0], 0.5f);
}

TEST(AudioHost, TheDeviceBlockClearsAndFillsItsOutputs)
{
    juce::MidiKeyboardState keyboard;
    auto audio = std::make_unique<KestruneAudio>(keyboard, false);
    audio->Prepare(kRate, kBlock);
    audio->QueuePatch(SinePatch());
    std::vector<float> left, right;
    DeviceBlock(*audio, left, right);
    EXPECT_EQ(PeakOf(left, 0, kBlock), 0.0f);
    keyboard.noteOn(1, 69, 1.0f);
    DeviceBlock(*audio, left, right); // a key pressed just now lands at the end of this block
    DeviceBlock(*audio, left, right);
    EXPECT_GT(PeakOf(left, 0, kBlock), 0.05f);
    EXPECT_GT(PeakOf(right, 0, kBlock), 0.05f);
}

TEST(AudioHost, TransportStopAndStopReleaseEverything)
{
    HostedAudio host;
    HostBlockInfo playing;
    playing.playing = true;
    host.Block({NoteOn(1, 60, 100)}, kBlock, 2, playing);
    const int generation = host.audio().GetResetGeneration();
    host.Block({}, kBlock, 2, HostBlockInfo{}); // the transport stopped
    host.Block();
    EXPECT_TRUE(host.Sounding().empty());
    EXPECT_EQ(host.audio().GetResetGeneration(), generation + 1);

    host.Block({NoteOn(1, 62, 100)});
    host.audio().Stop();
    EXPECT_EQ(ActiveVoicesOf(host.audio().GetVoiceStatus()), 0);
    EXPECT_EQ(host.audio().GetResetGeneration(), generation + 2);
    EXPECT_TRUE(host.KeysDown().empty());
}

TEST(AudioHost, HostTempoIsUsedOnlyWhenSyncedAndInRange)
{
    struct Case {
        bool sync;
        double bpm;
        double used;
    };
    const Case cases[] = {{true, 140.0, 140.0}, {false, 140.0, 0.0}, {true, 1001.0, 0.0},
                          {true, 0.5, 0.0},     {true, std::nan(""), 0.0}, {true, 1000.0, 1000.0}};
    HostedAudio host;
    for (const Case& c : cases) {
        HostBlockInfo info;
        info.hostTempoSync = c.sync;
        info.bpm = c.bpm;
        host.Block({}, kBlock, 2, info);
        EXPECT_EQ(host.audio().GetHostTempo(), c.used) << c.bpm;
    }
}

TEST(AudioHost, LoadStatisticsFollowRealTimeBlocksOnly)
{
    HostedAudio host;
    for (int i = 0; i < 12; ++i) // more than 0.1 s of audio
        host.Block();
    AudioLoadStats stats = host.audio().GetLoadStats();
    EXPECT_TRUE(stats.active);
    EXPECT_EQ(stats.blockSize, kBlock);
    EXPECT_GT(stats.averageLoad, 0.0f);

    HostBlockInfo offline;
    offline.offline = true;
    host.Block({}, kBlock, 2, offline);
    EXPECT_FALSE(host.audio().GetLoadStats().active);
}

TEST(AudioHost, SequenceHoldOnlyLastsWithTheStepSequence)
{
    HostedAudio host;
    host.audio().SetSequenceHold(true);
    host.Block();
    EXPECT_FALSE(host.audio().GetSequenceHold());

    dsp::Patch sequence = SinePatch();
    sequence.performance.mode = dsp::PerformanceMode::Sequence;
    host.audio().SetHostedPatch(sequence);
    host.audio().SetSequenceHold(true);
    host.Block();
    EXPECT_TRUE(host.audio().GetSequenceHold());
}

TEST(AudioHost, ArpCaptureRequests)
{
    HostedAudio host;
    EXPECT_EQ(host.audio().RequestArpCapture(32), 0u);
    ArpCaptureSlot slot;
    EXPECT_FALSE(host.audio().TakeArpCapture(slot));
    const std::uint64_t first = host.audio().RequestArpCapture(0);
    const std::uint64_t second = host.audio().RequestArpCapture(5);
    EXPECT_NE(first, second);
    EXPECT_EQ(second & 63, 6u);
    host.Block();
    ASSERT_TRUE(host.audio().TakeArpCapture(slot));
    EXPECT_EQ(slot.requestId, second);
    EXPECT_FALSE(host.audio().TakeArpCapture(slot));
}

TEST(AudioHost, MetersAreTheBlockPeaksAfterARequest)
{
    HostedAudio host;
    MeterValues meters;
    EXPECT_FALSE(host.audio().TakeMeters(meters)); // asks; nothing published yet
    host.Block({NoteOn(1, 69, 127)});
    ASSERT_TRUE(host.audio().TakeMeters(meters));
    EXPECT_FLOAT_EQ(meters.outputPeakLeft, PeakOf(host.Channel(0), 0, kBlock));
    EXPECT_FLOAT_EQ(meters.outputPeakRight, PeakOf(host.Channel(1), 0, kBlock));
    EXPECT_GT(meters.sourcePeak[dsp::kSlotFm], 0.0f);
    EXPECT_FALSE(meters.clipped);
    host.Block();
    EXPECT_TRUE(host.audio().TakeMeters(meters)); // the request of the previous take
    EXPECT_FALSE(host.audio().TakeMeters(meters));
}

TEST(AudioHost, LearnableControllersFromADevice)
{
    HostedAudio host;
    juce::MidiMessage seven = juce::MidiMessage::controllerEvent(1, 7, 64);
    host.audio().handleIncomingMidiMessage(nullptr, seven);
    host.Block();
    const LearnedController learned = host.audio().GetLearnedController();
    EXPECT_EQ(learned.counter, 1u);
    EXPECT_EQ(learned.controller, 7);
    EXPECT_EQ(host.audio().GetMidiActivity().message, 0xB0 + 7 * 256 + 64 * 65536);

    host.audio().handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(1, 120, 0));
    host.Block();
    EXPECT_EQ(host.audio().GetLearnedController().counter, 1u);
}

// A key pressed and released on screen before the audio side saw it never comes back on; a key
// pressed after a snapshot is not switched off by it; keys from devices are echoed on screen
// without travelling back to the engine.
TEST(AudioHost, KeyboardEchoAndItsGuard)
{
    HostedAudio host;
    juce::MidiKeyboardState& keyboard = host.keyboard();
    keyboard.noteOn(1, 60, 0.8f);
    keyboard.noteOff(1, 60, 0.0f);
    host.Block();
    host.audio().SyncKeyboardState();
    EXPECT_FALSE(keyboard.isNoteOn(1, 60));

    host.Block();
    keyboard.noteOn(1, 62, 0.8f); // after the block: its snapshot has not seen the key
    host.audio().SyncKeyboardState();
    EXPECT_TRUE(keyboard.isNoteOn(1, 62));
    host.Block();
    host.audio().SyncKeyboardState();
    EXPECT_TRUE(keyboard.isNoteOn(1, 62));
    EXPECT_EQ(host.KeysDown(), (std::set<int>{62}));
    keyboard.noteOff(1, 62, 0.0f);
    host.Block();

    host.audio().handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(2, 64, std::uint8_t{127}));
    host.Block();
    host.audio().SyncKeyboardState();
    EXPECT_TRUE(keyboard.isNoteOn(2, 64));
    host.Block();
    EXPECT_EQ(host.ActiveVoices(), 1); // the echo did not retrigger the key
    host.audio().handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOff(2, 64));
    host.Block();
    host.audio().SyncKeyboardState();
    EXPECT_FALSE(keyboard.isNoteOn(2, 64));
    host.Block();
    EXPECT_TRUE(host.Sounding().empty());
}

} // namespace
} // namespace kestrune::desktop::test
