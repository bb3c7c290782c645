#include "ProgramUnderX.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrune::desktop::test {
// Display numbers from 300 up, so the server is never :0 (where JUCE looks when DISPLAY is unset,
// as in the headless tests) nor in xvfb-run's range from 99.
XServer::XServer()
{
    const int first = 300 + static_cast<int>(getpid() % 500);
    for (int number = first; number < first + 40; ++number) {
        const std::string digits = std::to_string(number);
        if (access(("/tmp/.X" + digits + "-lock").c_str(), F_OK) == 0)
            continue;
        std::string display = ":";
        display += digits;
        server_.emplace(std::vector<std::string>{"Xvfb", display, "-screen", "0", "2560x1700x24", "-noreset",
                                                 "-nolisten", "tcp"},
                        std::vector<std::string>{});
        if (!server_->Started())
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::Display* x = XOpenDisplay(display.c_str())) {
                XInternAtom(x, "WM_PROTOCOLS", False);
                XInternAtom(x, "WM_DELETE_WINDOW", False);
                XSync(x, False);
                XCloseDisplay(x);
                display_ = display;
                return;
            }
            if (server_->WaitForExit(std::chrono::milliseconds(50))) // the number was taken after all
                break;
        }
        server_.reset();
    }
}

XServer::~XServer() = default;

CommandResult RunCommand(const std::string& display, const std::string& command)
{
    CommandResult result;
    const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool SendDeleteWindow(const std::string& display, unsigned long window)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", True);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", True));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}

} // namespace kestrune::desktop::test
