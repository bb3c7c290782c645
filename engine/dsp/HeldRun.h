#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::dsp {

// Whether any of x[0 .. 7] has bits other than `bits`, with no branch between the values: two
// vector compares where the build has SSE2 (every x86-64 build), integer operations elsewhere.
inline bool AnyOfEightDiffers(const float* x, std::uint32_t bits)
{
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi32(static_cast<int>(bits));
    const __m128i low = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)), b);
    const __m128i high = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 4)), b);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(low, high), _mm_setzero_si128())) != 0xFFFF;
#else
    std::uint32_t differ = 0;
    for (std::uint32_t k = 0; k < 8; ++k)
        differ |= std::bit_cast<std::uint32_t>(x[k]) ^ bits;
    return differ != 0;
#endif
}

// How many of x[0 .. n-1] (n at least 1) from the start compare equal to x[0]: the stretch over
// which a per-sample input such as a frequency holds.
inline std::uint32_t HeldRun(const float* x, std::uint32_t n)
{
    const float first = x[0];
    std::uint32_t e = 1;
    if (first != 0.0f && first == first) {
        // Away from the two zeros and NaN, comparing equal is having the same bits: eight values
        // are tested at a time, from x[0] on so that runs of a multiple of eight need no value alone.
        const auto bits = std::bit_cast<std::uint32_t>(first);
        e = 0;
        while (e + 8 <= n && !AnyOfEightDiffers(x + e, bits))
            e += 8;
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

// Whether every one of x[0 .. n-1] has the bits of x[0] and every one of y[0 .. n-1] those of
// y[0] (n at least 1): eight values at a time, for the short runs of a lane group, where a byte
// comparison's call costs more than the values.
inline bool BothHoldBits(const float* x, const float* y, std::uint32_t n)
{
    const auto xBits = std::bit_cast<std::uint32_t>(x[0]);
    const auto yBits = std::bit_cast<std::uint32_t>(y[0]);
    std::uint32_t e = 0;
    for (; e + 8 <= n; e += 8)
        if (AnyOfEightDiffers(x + e, xBits) || AnyOfEightDiffers(y + e, yBits))
            return false;
    for (; e < n; ++e)
        if (std::bit_cast<std::uint32_t>(x[e]) != xBits || std::bit_cast<std::uint32_t>(y[e]) != yBits)
            return false;
    return true;
}

} // namespace kestrune::dsp
