/*
 * Brings up a private Xvfb display and drives programs on it through shell tools and short libX11
 * connections. The XServer constructor tries display numbers in turn and sets display_ only after
 * a server has reported, accepted a connection and been given its atoms; callers pass that string
 * to the free functions. Those keep no state between calls: apart from WindowIds, which only
 * parses text, they open their own connection or start their own command.
 */
#include "ProgramUnderX.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrune::desktop::test {
namespace {

// Waits for the server to write its display number to the pipe, which it does once it listens.
// Returns false when the server exits first (the number was taken) or the deadline passes.
bool ServerAnswered(int readEnd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string answer;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{readEnd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = read(readEnd, buffer, sizeof buffer);
        // End of file means that no process holds the write end any more, so the server is gone.
        // This works only because the constructor closes its own copy before it calls here.
        if (n <= 0)
            return false;
        answer.append(buffer, static_cast<size_t>(n));
        if (answer.find('\n') != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// Display numbers from 300 up, so the server is never :0 (where JUCE looks when DISPLAY is unset,
// as in the headless tests) nor in xvfb-run's range from 99. The server reports through -displayfd
// that it is listening on the number asked for: a server that lost the number to another one
// exits without a word, so a test never connects to another test's server.
XServer::XServer()
{
    // The process id spreads out tests that run side by side: pid 12345 gives 300 + 345, so the
    // numbers 645 to 684 are tried.
    const int first = 300 + static_cast<int>(getpid() % 500);
    for (int number = first; number < first + 40; ++number) {
        const std::string digits = std::to_string(number);
        if (access(("/tmp/.X" + digits + "-lock").c_str(), F_OK) == 0)
            continue;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        // The copy gets a number of at least 3, clear of the standard streams redirected below.
        // Both original ends are close-on-exec, so this is the one end of the pipe the server
        // inherits.
        const int writeEnd = fcntl(ends[1], F_DUPFD, 3); // without close-on-exec, for the server
        close(ends[1]);
        if (writeEnd < 0) {
            close(ends[0]);
            return;
        }
        std::string display = ":" + digits;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        server_.emplace(std::vector<std::string>{"Xvfb", display, "-screen", "0", "2560x1700x24", "-noreset",
                                                 "-nolisten", "tcp", "-displayfd", std::to_string(writeEnd)},
                        std::vector<std::string>{}, actions);
        posix_spawn_file_actions_destroy(&actions);
        close(writeEnd);
        const bool answered = server_->Started() && ServerAnswered(ends[0]);
        close(ends[0]);
        if (answered) {
            if (::Display* x = XOpenDisplay(display.c_str())) {
                // False creates the names when they are missing. They outlive this connection
                // because -noreset keeps the server from starting afresh when its last client
                // leaves.
                XInternAtom(x, "WM_PROTOCOLS", False);
                XInternAtom(x, "WM_DELETE_WINDOW", False);
                XSync(x, False);
                XCloseDisplay(x);
                display_ = display;
                return;
            }
        }
        // Read before reset() destroys the child. A server that could not be started at all would
        // fail on the next number too, so the search ends; one that started but did not answer
        // moves it on.
        const bool started = server_->Started();
        server_.reset();
        if (!started)
            return;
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

std::vector<unsigned long> WindowIds(const std::string& output)
{
    std::vector<unsigned long> ids;
    for (std::size_t at = 0; at < output.size();) {
        // The last line may lack its line feed: with 12, a line feed and 34, the second pass has
        // at = 3 and end = 5, and at = 6 then ends the loop.
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            ids.push_back(std::stoul(line));
        at = end + 1;
    }
    return ids;
}

std::vector<unsigned long> WaitForWindows(const std::string& display, const std::string& pattern, bool onlyVisible,
                                          std::chrono::seconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Whole seconds rounded down, plus one: 19.4 s left becomes 20. The sum must not reach 0,
        // which the timeout command takes as no limit at all. In return a search may run up to a
        // second past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count() + 1;
        const std::vector<unsigned long> ids =
            WindowIds(RunCommand(display, "timeout " + std::to_string(left) + " xdotool search --sync" +
                                              (onlyVisible ? " --onlyvisible" : "") + " --name '" + pattern + "'")
                          .out);
        if (!ids.empty() || Clock::now() >= deadline)
            return ids;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string ServerState(const std::string& display)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return "the X server at " + display + " does not answer";
    XCloseDisplay(x);
    return "the X server at " + display + " answers";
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
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected. A nonzero status tells that the request was
    // made, not that the program acted on it.
    const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}

} // namespace kestrune::desktop::test
