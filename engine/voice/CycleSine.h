#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrune::dsp {

// sin(2 pi x) of an angle x in cycles, for the voices' oscillators and the additive partial sum:
// the library sine's result to within 5e-16, several times faster, and in a two-lane form for
// sums of many partials.
namespace cycle_sine_detail {

// 1.5 * 2^52: (x + M) - M rounds x to the nearest integer for |x| < 2^51 in IEEE double.
inline constexpr double kRoundMagic = 6755399441055744.0;

// sin(2 pi x) = x * P(x^2) on |x| <= 1/4; P is a Chebyshev fit of degree 7 (max error 4.5e-16).
template <typename T>
inline T Kernel(T x)
{
    const T u = x * x;
    const T u2 = u * u;
    const T u4 = u2 * u2;
    const T p01 = 6.283185307179585 + -41.341702240398284 * u;
    const T p23 = 81.60524927557977 + -76.70585968962867 * u;
    const T p45 = 42.05868995395094 + -15.09450614073429 * u;
    const T p67 = 3.817365633469135 + -0.6925067010720717 * u;
    return x * ((p01 + p23 * u2) + (p45 + p67 * u2) * u4);
}

} // namespace cycle_sine_detail

// Valid for |cycles| below 2^51; NaN gives NaN.
inline double SineOfCycles(double cycles)
{
    using namespace cycle_sine_detail;
    const double whole = (cycles + kRoundMagic) - kRoundMagic;
    const double q = cycles - whole; // -1/2..1/2, exact
    const double a = std::fabs(q);
    // sin(2 pi q) = sin(2 pi (1/2 - q)): fold the outer quarters onto the inner ones.
    return Kernel(std::copysign(std::min(a, 0.5 - a), q));
}

#if defined(__GNUC__)
#define KESTRUNE_HAS_DOUBLE2 1

using Double2 = double __attribute__((vector_size(16)));
using Int64x2 = std::int64_t __attribute__((vector_size(16)));

// Two lanes at once, each equal to SineOfCycles of its lane.
inline Double2 SineOfCycles(Double2 cycles)
{
    using namespace cycle_sine_detail;
    const Double2 whole = (cycles + kRoundMagic) - kRoundMagic;
    const Double2 q = cycles - whole;
    const Int64x2 bits = std::bit_cast<Int64x2>(q);
    const Int64x2 sign = bits & static_cast<std::int64_t>(0x8000000000000000ULL);
    const Int64x2 magnitudeBits = bits ^ sign;
    const Double2 a = std::bit_cast<Double2>(magnitudeBits);
    const Double2 b = 0.5 - a;
    const Double2 folded = a < b ? a : b;
    return Kernel(std::bit_cast<Double2>(std::bit_cast<Int64x2>(folded) | sign));
}
#else
#define KESTRUNE_HAS_DOUBLE2 0
#endif

} // namespace kestrune::dsp
