#pragma once
#include "engine/dsp/LaneOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrune::dsp {

// sin(2 pi x) of an angle x in cycles, for the voices' oscillators and the additive partial sum:
// the library sine's result to within 5e-16 and several times faster.
namespace cycle_sine_detail {

// 1.5 * 2^52: (x + M) - M rounds x to the nearest integer for |x| < 2^51 in IEEE double.
inline constexpr double kRoundMagic = 6755399441055744.0;

// sin(2 pi x) = x * P(x^2) on |x| <= 1/4; P is a Chebyshev fit of degree 7 (max error 4.5e-16).
template <typename T>
KESTRUNE_INLINE_LANES T Kernel(T x)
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

// Valid for |cycles| below 2^51; NaN gives NaN. T is double or a vector of doubles (LaneOps.h):
// the one definition for the scalar code and every lane width.
template <typename T>
    requires std::is_same_v<LaneElement<T>, double>
KESTRUNE_INLINE_LANES T SineOfCycles(T cycles)
{
    using namespace cycle_sine_detail;
    const T whole = (cycles + kRoundMagic) - kRoundMagic;
    const T q = cycles - whole; // -1/2..1/2, exact
    const T a = LaneAbs(q);
    // sin(2 pi q) = sin(2 pi (1/2 - q)): fold the outer quarters onto the inner ones.
    return Kernel(LaneCopySign(LaneMin(a, 0.5 - a), q));
}

#if defined(__GNUC__)
#define KESTRUNE_HAS_DOUBLE2 1

using Double2 = double __attribute__((vector_size(16)));
using Int64x2 = std::int64_t __attribute__((vector_size(16)));
#else
#define KESTRUNE_HAS_DOUBLE2 0
#endif

} // namespace kestrune::dsp
