#pragma once
// The built program on a private Xvfb server, driven from outside the way a user's desktop
// drives it: xdotool, xwininfo and xprop, and a close request sent with libX11.
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::desktop::test {

using kestrune::test::ChildProcess;

// Xvfb at 2560 x 1700 with -noreset on a free display number, WM_PROTOCOLS and WM_DELETE_WINDOW interned before any
// program starts (JUCE looks them up only if they exist; there is no window manager).
class XServer {
public:
    XServer();
    ~XServer();
    bool Running() const { return display_.size() > 1; }
    const std::string& Display() const { return display_; }

private:
    std::optional<ChildProcess> server_;
    std::string display_;
};

// The standard output of a command line run with DISPLAY set, and its exit code.
struct CommandResult {
    int code = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& display, const std::string& command);

// The ids in xdotool search's output, one a line.
std::vector<unsigned long> WindowIds(const std::string& output);

// The windows whose names match `pattern` (xdotool's; the shown ones only when onlyVisible) once
// there are some, or none after `timeout`. A search that xdotool gives up at once (it could not
// reach the server, or an X error stopped it) is made again until the time is up.
std::vector<unsigned long> WaitForWindows(const std::string& display, const std::string& pattern, bool onlyVisible,
                                          std::chrono::seconds timeout);

// For a failure's message: whether the server at display still answers.
std::string ServerState(const std::string& display);

// Sends WM_DELETE_WINDOW to the window, as a window manager's close button does.
bool SendDeleteWindow(const std::string& display, unsigned long window);

} // namespace kestrune::desktop::test
