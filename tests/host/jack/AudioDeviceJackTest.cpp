// The standalone host's audio device on a real JACK server with the dummy backend.
#include "JackFixture.h"
#include "host/KestruneAudio.h"
#include "../MidiTestSupport.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <thread>

namespace kestrune::desktop::test {
namespace {

class AudioDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HideAlsaDevices(); }

    std::unique_ptr<KestruneAudio> MakeHost()
    {
        return std::make_unique<KestruneAudio>(keyboard_, false, std::make_unique<ScriptedMidiDevices>(devices_));
    }

    juce::ScopedJuceInitialiser_GUI juce_;
    TempHome home_;
    std::shared_ptr<ScriptedMidiDevices::State> devices_ = std::make_shared<ScriptedMidiDevices::State>();
    juce::MidiKeyboardState keyboard_;
};

TEST_F(AudioDevice, PlaysAKeyboardNoteIntoJack)
{
    JackServer server;
    ASSERT_TRUE(server.Running()) << "jackd -d dummy did not start";
    Plug(*devices_, "keys");
    auto audio = MakeHost();
    audio->GetDeviceManager().setCurrentAudioDeviceType("JACK", true);
    ASSERT_EQ(audio->OpenAudio(), "");
    EXPECT_TRUE(audio->IsAudioOpen());
    EXPECT_TRUE(audio->isTimerRunning());
    EXPECT_TRUE(audio->IsMidiInputEnabled("keys")); // the first refresh enabled the new input
    EXPECT_EQ(audio->OpenAudio(), "");             // a second open changes nothing
    auto* device = audio->GetDeviceManager().getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getTypeName(), "JACK");
    EXPECT_EQ(audio->GetAudioDeviceType(), "JACK");
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(audio->GetSampleRate(), 48000.0); // the device prepared the engine

    // Connected only now: JUCE might otherwise take the capture client for its output.
    CaptureClient capture;
    ASSERT_TRUE(capture.Open());
    ASSERT_TRUE(capture.ConnectFrom("Kestrune"));
    ASSERT_TRUE(capture.WaitForFrames(48000 / 4, 5000)) << "no callbacks";
    EXPECT_LT(capture.Rms(), 1e-6) << "silence before a key";

    keyboard_.noteOn(1, 60, 0.9f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture.Reset();
    ASSERT_TRUE(capture.WaitForFrames(48000 / 4, 5000));
    EXPECT_GT(capture.Rms(), 1e-3);
    keyboard_.noteOff(1, 60, 0.0f);

    audio->CloseAudio();
    EXPECT_FALSE(audio->IsAudioOpen());
    EXPECT_FALSE(audio->isTimerRunning());
    EXPECT_EQ(audio->GetDeviceManager().getCurrentAudioDevice(), nullptr);
}

TEST_F(AudioDevice, WithoutAnyDeviceOpenReportsAnError)
{
    setenv("JACK_DEFAULT_SERVER", "kestrune-no-such-server", 1);
    Plug(*devices_, "keys");
    auto audio = MakeHost();
    const juce::String error = audio->OpenAudio();
    EXPECT_TRUE(error.isNotEmpty());
    EXPECT_FALSE(audio->IsAudioOpen());
    EXPECT_FALSE(audio->isTimerRunning());
    EXPECT_FALSE(audio->IsMidiInputEnabled("keys")); // no inputs are opened either
    audio->CloseAudio(); // harmless
}

} // namespace
} // namespace kestrune::desktop::test
