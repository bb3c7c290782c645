#pragma once

#include "engine/dsp/Float4.h"

#include <cmath>

namespace kestrune::dsp {

namespace fast_tanh_detail {

inline constexpr float kSaturation = 7.90531110763549805f;

// x * P(x^2) / Q(x^2), arranged for latency: Estrin's scheme, the division overlapping the
// numerator. T is float or Float4; every lane sees exactly the scalar operations.
template <typename T>
T Rational(T x) {
    const T x2 = x * x;
    const T x4 = x2 * x2;
    const T x8 = x4 * x4;
    const T p01 = 4.89352455891786e-03f + 6.37261928875436e-04f * x2;
    const T p23 = 1.48572235717979e-05f + 5.12229709037114e-08f * x2;
    const T p45 = -8.60467152213735e-11f + 2.00018790482477e-13f * x2;
    const float p6 = -2.76076847742355e-16f;
    const T p = (p01 + p23 * x4) + (p45 + p6 * x4) * x8;
    const T q = (4.89352518554385e-03f + 2.26843463243900e-03f * x2) +
                (1.18534705686654e-04f + 1.19825839466702e-06f * x2) * x4;
    return p * (x / q);
}

} // namespace fast_tanh_detail

// Single-precision tanh as a rational minimax approximation (odd degree 13 over even degree 6,
// the coefficients of Eigen's fast float tanh), exactly +-1 from |x| = 7.9053 on. Within 4e-7 of
// std::tanh over the whole float range, exactly 0 at 0, odd, NaN stays NaN, and about three
// times faster than the library call.
inline float FastTanh(float x) {
    const float r = fast_tanh_detail::Rational(x);
    return !(std::fabs(x) >= fast_tanh_detail::kSaturation) ? r : std::copysign(1.0f, x);
}

#if KESTRUNE_HAS_FLOAT4
// Four lanes at once, each bit-identical to the scalar FastTanh.
inline Float4 FastTanh(Float4 x) {
    const Float4 r = fast_tanh_detail::Rational(x);
    const Int4 bits = std::bit_cast<Int4>(x);
    const Int4 saturated = std::bit_cast<Float4>(bits & 0x7fffffff) >= fast_tanh_detail::kSaturation;
    const Float4 signedOne = std::bit_cast<Float4>((bits & static_cast<std::int32_t>(0x80000000u)) | 0x3f800000);
    return saturated ? signedOne : r;
}
#endif

} // namespace kestrune::dsp
