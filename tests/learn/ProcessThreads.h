#pragma once
// How many threads this process runs, as the system lists them.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <thread>

namespace kestrune::learn::testing {

// The threads of this process, or 0 where the system does not list them.
inline std::size_t ProcessThreads()
{
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        ++count;
    return error ? 0 : count;
}

// The thread count once it reaches `expected`, or as it stands after two seconds: a joined thread
// can stay listed for a moment after the join returns, while the system reaps it.
inline std::size_t ProcessThreadsOnceSettledAt(std::size_t expected)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::size_t count = ProcessThreads();
    while (count != expected && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ProcessThreads();
    }
    return count;
}

} // namespace kestrune::learn::testing
