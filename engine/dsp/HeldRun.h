#pragma once
#include <cstdint>

namespace kestrune::dsp {

// How many of x[0 .. n-1] (n at least 1) from the start compare equal to x[0]: the stretch over
// which a per-sample input such as a frequency holds. Eight values are tested at a time without
// a branch between them.
inline std::uint32_t HeldRun(const float* x, std::uint32_t n)
{
    const float first = x[0];
    std::uint32_t e = 1;
    while (e + 8 <= n) {
        const bool same = (x[e] == first) & (x[e + 1] == first) & (x[e + 2] == first) & (x[e + 3] == first) &
                          (x[e + 4] == first) & (x[e + 5] == first) & (x[e + 6] == first) & (x[e + 7] == first);
        if (!same)
            break;
        e += 8;
    }
    while (e < n && x[e] == first)
        ++e;
    return e;
}

} // namespace kestrune::dsp
