#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace kestrune::dsp {

// How many of x[0 .. n-1] (n at least 1) from the start compare equal to x[0]: the stretch over
// which a per-sample input such as a frequency holds.
inline std::uint32_t HeldRun(const float* x, std::uint32_t n)
{
    const float first = x[0];
    std::uint32_t e = 1;
    if (first != 0.0f && first == first) {
        // Away from the two zeros and NaN, comparing equal is having the same bits: eight values
        // are tested at a time with integer operations and no branch between them, from x[0] on
        // so that runs of a multiple of eight need no value alone.
        const auto bits = std::bit_cast<std::uint32_t>(first);
        e = 0;
        while (e + 8 <= n) {
            std::uint32_t differ = 0;
            for (std::uint32_t k = 0; k < 8; ++k)
                differ |= std::bit_cast<std::uint32_t>(x[e + k]) ^ bits;
            if (differ != 0)
                break;
            e += 8;
        }
    }
    while (e < n && x[e] == first)
        ++e;
    return e;
}

// Whether every one of x[0 .. n-1] has the bits of x[0]: each value with the bits of the one after
// it, one byte comparison with no branch per value.
inline bool HoldsBits(const float* x, std::uint32_t n)
{
    return n < 2 || std::memcmp(x, x + 1, (n - 1) * sizeof(float)) == 0;
}

} // namespace kestrune::dsp
