// The built program "Kestrune" started on a private X server with a fresh HOME and no audio
// device, checked from outside: its one window, its geometry and size limits, one instance, and
// that closing the window ends it.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace kestrune::desktop::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kTitle = "Kestrune 1.0.6";

int Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? std::stoi(match[1]) : -1;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Running()) << "Xvfb did not start";
        home_ = fs::temp_directory_path() / ("kestrune-app-home-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        std::ofstream(home_ / "empty-alsa.conf").flush();
    }
    void TearDown() override { fs::remove_all(home_); }

    std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv{KESTRUNE_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // ALSA hidden and no JACK server: the program runs without sound, as on a machine without a device.
        return std::make_unique<ChildProcess>(
            argv, std::vector<std::string>{"DISPLAY=" + x_.Display(), "HOME=" + home_.string(),
                                           "ALSA_CONFIG_PATH=" + (home_ / "empty-alsa.conf").string(),
                                           "JACK_DEFAULT_SERVER=kestrune-no-such-server"});
    }

    // Waits (up to 20 s) for the program's shown window; its ids. JUCE replaces its first, never
    // shown window when it switches to the native title bar.
    std::vector<unsigned long> FindWindows() { return WaitForWindows(x_.Display(), "^" + kTitle + "$", true, 20s); }
    std::vector<unsigned long> CurrentWindows()
    {
        return WindowIds(RunCommand(x_.Display(), "xdotool search --onlyvisible --name '^" + kTitle + "$'").out);
    }
    // For a failure to find the window: the server's state and whether the program still runs.
    std::string Situation(ChildProcess& program)
    {
        const auto code = program.WaitForExit(0ms);
        return ServerState(x_.Display()) + "; the program " +
               (code.has_value() ? "ended with " + std::to_string(*code) : std::string("runs"));
    }
    int VisibleWindowCount() { return static_cast<int>(WindowIds(RunCommand(x_.Display(), "xdotool search --onlyvisible --name '.*'").out).size()); }

    std::string Info(const char* tool, unsigned long window, const char* extra = "")
    {
        return RunCommand(x_.Display(), std::string(tool) + " -id " + std::to_string(window) + " " + extra).out;
    }

    // The window's xwininfo text once it has left (0, 0): under load the window can be mapped
    // before its centred position reaches the server.
    std::string PlacedGeometry(unsigned long window)
    {
        std::string geometry = Info("xwininfo", window);
        for (int attempt = 0; attempt < 100 && Field(geometry, R"(Absolute upper-left X: +(\d+))") == 0; ++attempt) {
            std::this_thread::sleep_for(50ms);
            geometry = Info("xwininfo", window);
        }
        return geometry;
    }

    XServer x_;
    fs::path home_;
};

TEST_F(Program, OpensOneCentredWindowWithItsSizeLimits)
{
    auto program = Launch();
    ASSERT_TRUE(program->Started());
    const auto windows = FindWindows();
    ASSERT_EQ(windows.size(), 1u) << Situation(*program);

    const std::string geometry = PlacedGeometry(windows[0]);
    EXPECT_EQ(Field(geometry, R"(Width: (\d+))"), 1280) << geometry;
    EXPECT_EQ(Field(geometry, R"(Height: (\d+))"), 800) << geometry;
    EXPECT_EQ(Field(geometry, R"(Absolute upper-left X: +(\d+))"), (2560 - 1280) / 2) << geometry;
    EXPECT_EQ(Field(geometry, R"(Absolute upper-left Y: +(\d+))"), (1700 - 800) / 2) << geometry;

    // The limits follow the window's first appearance by a moment.
    std::string hints;
    for (int attempt = 0; attempt < 100 && hints.find("maximum size") == std::string::npos; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(50ms);
        hints = Info("xprop", windows[0], "WM_NORMAL_HINTS");
    }
    EXPECT_NE(hints.find("minimum size: 1280 by 800"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 2400 by 1600"), std::string::npos) << hints;

    // The first start leaves the MIDI settings in the settings folder of this HOME.
    EXPECT_TRUE(fs::exists(home_ / ".config/Kestrune/midi-settings.xml"));

    fs::create_directories(KESTRUNE_UI_ARTEFACT_DIR);
    const std::string picture = std::string(KESTRUNE_UI_ARTEFACT_DIR) + "/program-window.png";
    EXPECT_EQ(RunCommand(x_.Display(), "import -window root '" + picture + "'").code, 0);
}

TEST_F(Program, ASecondStartOpensNoSecondWindow)
{
    auto first = Launch();
    ASSERT_EQ(FindWindows().size(), 1u) << Situation(*first);
    auto second = Launch();
    const auto code = second->WaitForExit(15s);
    ASSERT_TRUE(code.has_value()) << "the second instance kept running";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(CurrentWindows().size(), 1u);
    EXPECT_FALSE(first->WaitForExit(0ms).has_value()); // the first one runs on
}

TEST_F(Program, ClosingTheWindowEndsTheProgramWithoutAQuestion)
{
    auto program = Launch();
    const auto windows = FindWindows();
    ASSERT_EQ(windows.size(), 1u) << Situation(*program);
    const int visibleBefore = VisibleWindowCount();
    // Under load the close can reach the window before the program listens for it there (JUCE
    // replaces its first window as it shows): a close the program missed is sent again to the
    // window shown then, as a user clicks again. A question would keep the program waiting
    // through both.
    PlacedGeometry(windows[0]);
    ASSERT_TRUE(SendDeleteWindow(x_.Display(), windows[0]));
    auto code = program->WaitForExit(5s);
    for (const unsigned long window : code.has_value() ? std::vector<unsigned long>{} : CurrentWindows())
        SendDeleteWindow(x_.Display(), window);
    if (!code.has_value())
        code = program->WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "still running; visible windows were " << visibleBefore << ", now "
                                  << VisibleWindowCount();
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(CurrentWindows().empty());
}

TEST_F(Program, FileArgumentsChangeNothing)
{
    const fs::path sound = home_ / "sound.kestrune";
    std::ofstream(sound) << "not a sound\n";
    const auto before = fs::last_write_time(sound);
    auto program = Launch({sound.string(), (home_ / "missing.kestrune").string(), "--anything"});
    const auto windows = FindWindows();
    ASSERT_EQ(windows.size(), 1u) << Situation(*program);
    const std::string geometry = PlacedGeometry(windows[0]);
    EXPECT_EQ(Field(geometry, R"(Width: (\d+))"), 1280);
    EXPECT_EQ(Field(geometry, R"(Height: (\d+))"), 800);
    EXPECT_EQ(fs::last_write_time(sound), before);
    EXPECT_FALSE(fs::exists(home_ / "missing.kestrune"));
    ASSERT_TRUE(SendDeleteWindow(x_.Display(), windows[0]));
    const auto code = program->WaitForExit(10s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

} // namespace
} // namespace kestrune::desktop::test
