// The program's window on a machine with no audio device: ALSA shows none and no JACK server runs.
#include "host/KestruneAudio.h"
#include "tests/ui/main/window/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

using testing::TestWindow;

// Points ALSA and JACK at nothing, builds the window, and follows the error it shows until the
// status line goes back to its output text. Both variables are set first, because the window has
// already tried its audio by the time it is built.
TEST(MainWindowAudio, ADeviceErrorStaysOnTheStatusLineForItsHold)
{
    const juce::File emptyAlsaConfig = juce::File::createTempFile("conf");
    ASSERT_TRUE(emptyAlsaConfig.create());
    setenv("ALSA_CONFIG_PATH", emptyAlsaConfig.getFullPathName().toRawUTF8(), 1);
    setenv("JACK_DEFAULT_SERVER", "kestrune-no-such-server", 1);

    TestWindow window;
    auto& main = window.Main();
    ASSERT_TRUE(main.OwnsAudio());
    EXPECT_FALSE(main.Audio()->IsAudioOpen());
    const juce::String shown = main.StatusText();
    EXPECT_TRUE(shown.startsWith("AUDIO ERROR: ")) << shown;
    EXPECT_GT(shown.length(), juce::String("AUDIO ERROR: ").length());

    window.Tick(100);
    EXPECT_EQ(main.StatusText(), shown);
    // 100 ticks leave the error up and 151 do not, so the hold ends somewhere in between.
    window.Tick(51);
    EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
    emptyAlsaConfig.deleteFile();
}

} // namespace
} // namespace kestrune::desktop
