// The built program on a private X server and a private JACK server: a key pressed on the
// computer keyboard with xdotool is heard at a capture client connected to its outputs.
#include "ProgramUnderX.h"
#include "tests/host/jack/JackFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace kestrune::desktop::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Mean level of the next 0.4 s (19 200 frames) at the capture client.
double LevelOverNextFrames(CaptureClient& capture)
{
    capture.Reset();
    return capture.WaitForFrames(19200, 5000) ? capture.Rms() : -1.0;
}

TEST(ProgramKeys, AComputerKeyIsHeardAtTheOutputs)
{
    XServer x;
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    JackServer jack; // JACK_DEFAULT_SERVER now names it, for the program too
    ASSERT_TRUE(jack.Running()) << "jackd did not start";
    const fs::path home = fs::temp_directory_path() / ("kestrune-keys-home-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    std::ofstream(home / "empty-alsa.conf").flush();

    ChildProcess program({KESTRUNE_PROGRAM}, {"DISPLAY=" + x.Display(), "HOME=" + home.string(),
                                              "ALSA_CONFIG_PATH=" + (home / "empty-alsa.conf").string()});
    ASSERT_TRUE(program.Started());
    const auto found = WaitForWindows(x.Display(), "^Kestrune 1.0.6$", false, 20s);
    ASSERT_FALSE(found.empty()) << "no program window; " << ServerState(x.Display());
    const std::string window = std::to_string(found.front());

    CaptureClient capture;
    ASSERT_TRUE(capture.Open());
    bool connected = false;
    for (int attempt = 0; attempt < 100 && !connected; ++attempt) {
        connected = capture.ConnectFrom("Kestrune");
        if (!connected)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(connected) << "the program's JACK outputs did not appear";
    const double silence = LevelOverNextFrames(capture);
    ASSERT_GE(silence, 0.0) << "no audio arrived";

    // Focus the window and click its title, as a user does before playing. On a loaded machine
    // the focus can arrive after the first key, so a press that is not heard is tried again.
    double playing = 0.0;
    for (int attempt = 0; attempt < 3 && playing <= 10.0 * silence + 1e-3; ++attempt) {
        RunCommand(x.Display(), "xdotool windowfocus --sync " + window + " mousemove --window " + window
                                    + " 200 20 click 1");
        std::this_thread::sleep_for(300ms);
        RunCommand(x.Display(), "xdotool keydown --window " + window + " a");
        std::this_thread::sleep_for(200ms);
        playing = LevelOverNextFrames(capture);
        RunCommand(x.Display(), "xdotool keyup --window " + window + " a");
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_GT(playing, 1e-3) << "silence " << silence;
    EXPECT_GT(playing, 10.0 * silence + 1e-6);

    fs::remove_all(home);
}

} // namespace
} // namespace kestrune::desktop::test
