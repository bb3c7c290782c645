#pragma once

// The band-limited oscillator's arithmetic, written once over a lane type D of phases: double for
// BlepOscillator itself, a vector of doubles for oscillators side by side. Waveform values come
// out in the matching float lanes (FloatLanes<D>), rounded exactly where the scalar code rounds.

#include "engine/dsp/LaneOps.h"
#include "engine/voice/CycleSine.h"

#include <algorithm>

namespace kestrune::dsp::blep {

// Float vectors by byte size (the vector size attribute takes no template argument).
template <std::size_t Bytes>
struct FloatVectorOf;
template <>
struct FloatVectorOf<8> {
    using type = float __attribute__((vector_size(8)));
};
template <>
struct FloatVectorOf<16> {
    using type = float __attribute__((vector_size(16)));
};
template <>
struct FloatVectorOf<32> {
    using type = float __attribute__((vector_size(32)));
};

template <typename D>
struct FloatLanesOf {
    using type = float;
};
template <VectorLanes D>
struct FloatLanesOf<D> {
    using type = typename FloatVectorOf<sizeof(D) / 2>::type;
};

// The float lanes that go with the double lanes D.
template <typename D>
using FloatLanes = typename FloatLanesOf<D>::type;

template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> ToFloat(D x)
{
    if constexpr (ScalarLane<D>)
        return static_cast<float>(x);
    else
        return __builtin_convertvector(x, FloatLanes<D>);
}

template <typename D>
KESTRUNE_INLINE_LANES D ToDouble(FloatLanes<D> x)
{
    if constexpr (ScalarLane<D>)
        return static_cast<double>(x);
    else
        return __builtin_convertvector(x, D);
}

// floor(x) for |x| below 2^51, exactly.
template <typename D>
KESTRUNE_INLINE_LANES D Floor(D x)
{
    if constexpr (ScalarLane<D>) {
        return std::floor(x);
    } else {
        const D rounded = (x + cycle_sine_detail::kRoundMagic) - cycle_sine_detail::kRoundMagic;
        return rounded > x ? rounded - 1.0 : rounded;
    }
}

// Two-sample polynomial band-limited step correction at position t in the cycle for a phase
// increment dt, rounded to float: non-zero only within one increment of the wrap. The one
// division takes the numerator of the side taken; the scalar form skips it away from the wrap,
// lanes always run it (cheaper than asking whether any lane is near).
template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> PolyBlep(D t, D dt)
{
    const auto early = t < dt;
    const auto late = t > 1.0 - dt;
    if constexpr (ScalarLane<D>)
        if (!(early || late)) return 0.0f;
    const D x = (early ? t : t - 1.0) / dt;
    const D twice = 2.0 * x;
    const D xx = x * x;
    const D r = early ? (twice - xx) - 1.0 : (late ? (xx + twice) + 1.0 : D{});
    return ToFloat(dt > 0.0 ? r : D{});
}

// The saw and the pulse take the correction at the phase itself, `blep`, which both share.
template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> Saw(D phase, FloatLanes<D> blep)
{
    return ToFloat((2.0 * phase - 1.0) - ToDouble<D>(blep));
}

template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> Pulse(D phase, D increment, D w, FloatLanes<D> blep)
{
    D d = phase - w;
    d = d < 0.0 ? d + 1.0 : d;
    const FloatLanes<D> level = ToFloat(phase < w ? LaneSplat<D>(1.0) : LaneSplat<D>(-1.0)); // exact
    return level + blep - PolyBlep(d, increment);
}

// The leaky integral of a pulse: `state` moves on; returns the value clamped as std::clamp.
template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> TriangleFrom(D increment, FloatLanes<D> pulse, FloatLanes<D>& state)
{
    using F = FloatLanes<D>;
    const F y = ToFloat(4.0 * increment) * pulse + state * 0.9995f;
    state = y;
    const F lo = LaneSplat<F>(-1.1f);
    const F hi = LaneSplat<F>(1.1f);
    return y < lo ? lo : (hi < y ? hi : y);
}

template <typename D>
KESTRUNE_INLINE_LANES FloatLanes<D> Sine(D phase) { return ToFloat(SineOfCycles(phase)); }

// The phase moved on by one sample: the fractional part of phase + increment. (The AVX2 voice
// lanes take the same difference with the processor's own floor instruction.)
template <typename D>
KESTRUNE_INLINE_LANES D Advance(D phase, D increment)
{
    const D p = phase + increment;
    return p - Floor(p);
}

} // namespace kestrune::dsp::blep
