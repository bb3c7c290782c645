#pragma once

// The few operations a DSP block needs beyond arithmetic, for a lane type T that is either a
// plain float or double or a GCC vector of them (Float4, Double2, __m256, __m256d, ...). A block
// written once over T with these and the ordinary operators runs as the scalar reference and,
// instantiated for a vector, as that many voices side by side with every lane rounding exactly as
// the scalar code does (the project builds without contraction, so no fused multiply-adds appear).
// Selections are the conditional operator: a bool for a scalar, a lane mask for a vector.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Forced inline, so a block instantiated for 256-bit vectors inside an AVX2 function is compiled
// for AVX2 and no vector crosses a call.
#define KESTRUNE_INLINE_LANES [[gnu::always_inline]] inline

namespace kestrune::dsp {

template <typename T>
concept ScalarLane = std::is_floating_point_v<T>;

template <typename T>
concept VectorLanes = !std::is_arithmetic_v<T> && requires(T v) {
    { v[0] } -> std::convertible_to<double>;
    v < v;
};

template <typename T>
struct LaneElementOf {
    using type = T;
};
template <VectorLanes T>
struct LaneElementOf<T> {
    using type = std::remove_cvref_t<decltype(std::declval<T>()[0])>;
};

// The lanes' element type: float or double.
template <typename T>
using LaneElement = typename LaneElementOf<T>::type;

namespace lane_ops_detail {
template <VectorLanes T>
using Bits = decltype(std::declval<T>() < std::declval<T>()); // same-width signed integers

// The sign bit of every lane, as the bits of -0 (a constant the compiler loads in one broadcast).
template <VectorLanes T>
KESTRUNE_INLINE_LANES Bits<T> SignMask()
{
    T negativeZero;
    for (std::size_t lane = 0; lane < sizeof(T) / sizeof(negativeZero[0]); ++lane) negativeZero[lane] = -0.0;
    return std::bit_cast<Bits<T>>(negativeZero);
}
} // namespace lane_ops_detail

template <ScalarLane T>
KESTRUNE_INLINE_LANES T LaneAbs(T x) { return std::fabs(x); }

template <VectorLanes T>
KESTRUNE_INLINE_LANES T LaneAbs(T x)
{
    using namespace lane_ops_detail;
    return std::bit_cast<T>(std::bit_cast<Bits<T>>(x) & ~SignMask<T>());
}

// The magnitude of `magnitude` with the sign of `sign`, as std::copysign.
template <ScalarLane T>
KESTRUNE_INLINE_LANES T LaneCopySign(T magnitude, T sign) { return std::copysign(magnitude, sign); }

template <VectorLanes T>
KESTRUNE_INLINE_LANES T LaneCopySign(T magnitude, T sign)
{
    using namespace lane_ops_detail;
    const auto s = SignMask<T>();
    return std::bit_cast<T>((std::bit_cast<Bits<T>>(magnitude) & ~s) | (std::bit_cast<Bits<T>>(sign) & s));
}

// std::min(a, b) lane by lane: a unless b is less.
template <typename T>
KESTRUNE_INLINE_LANES T LaneMin(T a, T b) { return b < a ? b : a; }

// Every lane set to x.
template <typename T>
KESTRUNE_INLINE_LANES T LaneSplat(LaneElement<T> x)
{
    if constexpr (ScalarLane<T>) {
        return x;
    } else {
        T v;
        for (std::size_t lane = 0; lane < sizeof(T) / sizeof(x); ++lane) v[lane] = x; // one broadcast
        return v;
    }
}

// FlushTiny (DspMath.h) lane by lane: below 1e-20 in magnitude becomes 0, a NaN stays.
template <VectorLanes T>
KESTRUNE_INLINE_LANES T FlushTiny(T v)
{
    using Bits = lane_ops_detail::Bits<T>;
    const Bits tiny = LaneAbs(v) < LaneElement<T>(1e-20f);
    return std::bit_cast<T>(~tiny & std::bit_cast<Bits>(v)); // one and-not
}

} // namespace kestrune::dsp
