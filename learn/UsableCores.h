#pragma once
#include <cstddef>

namespace kestrune::learn {

// The cores this process may run on, at least 1: on Linux its affinity mask (taskset, a
// container's CPU set), which std::thread::hardware_concurrency ignores; elsewhere every core
// the standard library reports.
std::size_t UsableCores();

} // namespace kestrune::learn
