#pragma once
// A named pipe in a test folder, and a bounded read of it: a reader that blocks in open() on the
// pipe is released by opening the pipe for writing, so a faulty reader fails its test instead of
// hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace kestrune::testing {

inline bool MakeNamedPipe(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// The message `read` fails with, "accepted" when it returns, or "blocked in open" when it was
// still waiting for a writer after a few seconds.
inline std::string MessageOfBoundedRead(const std::filesystem::path& pipe, const std::function<void()>& read)
{
    auto outcome = std::async(std::launch::async, [&read]() -> std::string {
        try {
            read();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "accepted";
    });
    if (outcome.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return outcome.get();
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); // lets the open return, then EOF
    if (writer >= 0)
        ::close(writer);
    outcome.wait();
    return "blocked in open";
}

} // namespace kestrune::testing
