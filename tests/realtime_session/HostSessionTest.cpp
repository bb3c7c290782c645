// The audio host through a whole session, once as the standalone program drives it (device
// callbacks, patches queued from the message thread) and once as the plug-in drives it (host
// blocks with host MIDI and transport, patches set on the audio thread). Any allocation, lock or
// blocking call inside an audio-thread entry point ends the program with a sanitizer report.
#include "SessionScript.h"

#include "io/FactoryBank.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrune::desktop::test {
namespace {

// Host MIDI buffers, built before the audio thread starts so that it never grows one.
std::vector<juce::MidiBuffer> HostMidiBuffers()
{
    std::vector<juce::MidiBuffer> buffers(4);
    for (int i = 0; i < 8; ++i) {
        buffers[0].addEvent(juce::MidiMessage::noteOn(3 + i % 3, 40 + i * 7, std::uint8_t{100}), i * 30);
        buffers[1].addEvent(juce::MidiMessage::noteOff(3 + i % 3, 40 + i * 7), i * 30);
    }
    buffers[2].addEvent(juce::MidiMessage::pitchWheel(3, 12000), 10);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(3, 64, 127), 20);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(3, 101, 0), 30);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(3, 100, 0), 31);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(3, 6, 7), 32);
    buffers[2].addEvent(juce::MidiMessage::channelPressureChange(3, 90), 40);
    buffers[2].addEvent(juce::MidiMessage::aftertouchChange(3, 40, 60), 50);
    buffers[3].addEvent(juce::MidiMessage::controllerEvent(3, 64, 0), 5);
    buffers[3].addEvent(juce::MidiMessage::controllerEvent(4, 123, 0), 100);
    return buffers;
}

// Block sizes a device or host may use after preparing for kSessionBlock.
constexpr int kBlockSizes[] = {kSessionBlock, 128, 31, kSessionBlock, 1};

class HostSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        sounds_ = io::CollectFactorySounds();
        ASSERT_FALSE(sounds_.empty());
    }

    std::vector<io::FactorySound> sounds_;
    juce::MidiKeyboardState keyboard_;
    std::vector<float> left_ = std::vector<float>(kSessionBlock);
    std::vector<float> right_ = std::vector<float>(kSessionBlock);
    float* channels_[2] = {left_.data(), right_.data()};
};

TEST_F(HostSession, TheDeviceCallbackPlaysEveryFactorySoundQueuedFromTheMessageThread)
{
    auto audio = std::make_unique<KestruneAudio>(keyboard_, false);
    audio->Prepare(kSessionRate, kSessionBlock);
    SessionScript script(*audio, SessionScript::OnScreenKeys(keyboard_));
    script.Start([&](std::uint64_t index) {
        const int outputs = index % 7 == 6 ? 1 : 2;
        const int samples = kBlockSizes[index % std::size(kBlockSizes)];
        audio->audioDeviceIOCallbackWithContext(nullptr, 0, channels_, outputs, samples, {});
    });

    const std::vector<std::string> silent =
        script.PlayEverySound(sounds_, [&](std::size_t index) { audio->QueuePatch(sounds_[index].patch); });
    script.Stop();

    EXPECT_TRUE(silent.empty()) << "no voice held under " << ::testing::PrintToString(silent);
}

TEST_F(HostSession, HostBlocksPlayEveryFactorySoundSetOnTheAudioThread)
{
    auto audio = std::make_unique<KestruneAudio>(keyboard_, true);
    audio->Prepare(kSessionRate, kSessionBlock);
    const std::vector<juce::MidiBuffer> hostMidi = HostMidiBuffers();
    std::atomic<std::size_t> requestedSound{0};
    std::size_t playingSound = sounds_.size(); // none yet
    SessionScript script(*audio, SessionScript::OnScreenKeys(keyboard_));
    script.Start([&](std::uint64_t index) {
        const std::size_t requested = requestedSound.load();
        if (requested != playingSound) {
            audio->SetHostedPatch(sounds_[requested].patch);
            playingSound = requested;
        }
        HostBlockInfo info;
        info.hostTempoSync = index % 400 < 300;
        info.bpm = 90.0 + static_cast<double>(index % 5) * 20.0;
        info.playing = index % 200 < 170; // the transport stops now and then: every note ends
        info.hasPpqPosition = info.playing;
        info.ppqPosition = static_cast<double>(index) * kSessionBlock / kSessionRate * info.bpm / 60.0;
        info.offline = index % 97 == 0;
        const int numChannels = index % 7 == 6 ? 1 : 2;
        const int samples = kBlockSizes[index % std::size(kBlockSizes)];
        audio->ProcessHostBlock(channels_, numChannels, samples, &hostMidi[index % hostMidi.size()], info);
    });

    const std::vector<std::string> silent =
        script.PlayEverySound(sounds_, [&](std::size_t index) { requestedSound.store(index); });
    script.Stop();

    EXPECT_TRUE(silent.empty()) << "no voice held under " << ::testing::PrintToString(silent);
}

} // namespace
} // namespace kestrune::desktop::test
