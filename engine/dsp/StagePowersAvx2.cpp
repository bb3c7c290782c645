#include "engine/dsp/StagePowers.h"

#include "engine/dsp/CpuFeatures.h"

#if KESTRUNE_AVX2_TARGET
#include <cstdint>

namespace kestrune::dsp {

namespace {


#define KESTRUNE_POW_INLINE [[gnu::always_inline]] inline __attribute__((target("avx2")))

using Double4 = double __attribute__((vector_size(32)));
using Int64x4 = std::int64_t __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));

constexpr double kRoundMagic = 6755399441055744.0; // 1.5 * 2^52
constexpr double kExponentMagic = 4503599627370496.0; // 2^52

// log2(x) for positive normal x.
KESTRUNE_POW_INLINE Double4 Log2(Double4 x)
{
    const Int64x4 bits = __builtin_bit_cast(Int64x4, x);
    // The biased exponent as a double: placed in the low mantissa bits of 2^52.
    const Double4 biased =
        __builtin_bit_cast(Double4, (bits >> 52) | static_cast<std::int64_t>(0x4330000000000000LL)) - kExponentMagic;
    Double4 e = biased - 1023.0;
    Double4 m = __builtin_bit_cast(Double4, (bits & static_cast<std::int64_t>(0x000FFFFFFFFFFFFFLL)) |
                                                static_cast<std::int64_t>(0x3FF0000000000000LL));
    const Int64x4 high = m > 1.4142135623730951;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172: odd series to s^15 (next term
    // below 2e-13 of the sum).
    const Double4 s = (m - 1.0) / (m + 1.0);
    const Double4 z = s * s;
    Double4 p = z * (1.0 / 15.0) + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    p = p * z + 1.0;
    const Double4 ln = 2.0 * s * p;
    return e + ln * 1.4426950408889634;
}

// 2^y for y in -1000 .. 1000.
KESTRUNE_POW_INLINE Double4 Exp2(Double4 y)
{
    const Double4 shifted = y + kRoundMagic;
    const Double4 k = shifted - kRoundMagic;
    const Int64x4 whole = __builtin_bit_cast(Int64x4, shifted) - __builtin_bit_cast(std::int64_t, kRoundMagic);
    const Double4 g = (y - k) * 0.6931471805599453; // |g| <= ln 2 / 2
    // e^g by its Taylor series to g^11 (next term below 1e-14).
    Double4 p = g * (1.0 / 39916800.0) + 1.0 / 3628800.0;
    p = p * g + 1.0 / 362880.0;
    p = p * g + 1.0 / 40320.0;
    p = p * g + 1.0 / 5040.0;
    p = p * g + 1.0 / 720.0;
    p = p * g + 1.0 / 120.0;
    p = p * g + 1.0 / 24.0;
    p = p * g + 1.0 / 6.0;
    p = p * g + 0.5;
    p = p * g + 1.0;
    p = p * g + 1.0;
    const Double4 scale = __builtin_bit_cast(Double4, (whole + 1023) << 52);
    return p * scale;
}

} // namespace

KESTRUNE_TARGET_AVX2 void StagePowersAvx2(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out,
                                          std::uint32_t n)
{
    const double e = static_cast<double>(exponent);
    const double len = static_cast<double>(length);
    // Sample counts stay far below 2^53, so they are exact in double and step by exact adds.
    Double4 done = Double4{0.0, 1.0, 2.0, 3.0} + static_cast<double>(firstDone);
    for (std::uint32_t k = 0; k < n; k += 4, done += 4.0) {
        const Double4 x = __builtin_convertvector(__builtin_convertvector(done / len, Float4), Double4);
        Double4 y = e * Log2(x);
        y = y < -1000.0 ? Double4{} - 1000.0 : y;
        const Float4 r = __builtin_convertvector(Exp2(y), Float4);
        for (std::uint32_t j = 0; j < 4 && k + j < n; ++j)
            out[k + j] = r[j];
    }
}

} // namespace kestrune::dsp

#endif
