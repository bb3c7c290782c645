/*
 * Counts the cores in the Linux affinity mask, or asks the standard library on other systems and
 * when the mask cannot be read.
 */
#include "learn/UsableCores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace kestrune::learn {

std::size_t UsableCores()
{
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&mask));
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace kestrune::learn
