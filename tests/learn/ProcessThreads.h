#pragma once
// How many threads this process runs, as the system lists them.
#include <cstddef>
#include <filesystem>
#include <system_error>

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

} // namespace kestrune::learn::testing
