#pragma once
// Four unison voices of the classic oscillators side by side in vector lanes: the waveform
// readers of BlepOscillator, each lane doing exactly the scalar operations (band-limited steps
// with both branches computed and one chosen), so the lanes give the scalar results bit for bit.
// For code compiled for AVX2 only (the four-double vectors are one register there); everything
// is forced inline so that no vector crosses a call.
#include "engine/dsp/Float4.h"
#include "engine/voice/CycleSine.h"

#if KESTRUNE_HAS_FLOAT4 && KESTRUNE_HAS_DOUBLE2 && (defined(__x86_64__) || defined(__i386__))
#define KESTRUNE_HAS_UNISON_LANES 1

#define KESTRUNE_LANE_INLINE [[gnu::always_inline]] inline __attribute__((target("avx2")))

namespace kestrune::dsp::unison_lanes {

using Double4 = double __attribute__((vector_size(32)));
using Int64x4 = std::int64_t __attribute__((vector_size(32)));

// cycle_sine_detail::Kernel for four lanes (the same polynomial in the same order).
KESTRUNE_LANE_INLINE Double4 SineKernel(Double4 x)
{
    const Double4 u = x * x;
    const Double4 u2 = u * u;
    const Double4 u4 = u2 * u2;
    const Double4 p01 = 6.283185307179585 + -41.341702240398284 * u;
    const Double4 p23 = 81.60524927557977 + -76.70585968962867 * u;
    const Double4 p45 = 42.05868995395094 + -15.09450614073429 * u;
    const Double4 p67 = 3.817365633469135 + -0.6925067010720717 * u;
    return x * ((p01 + p23 * u2) + (p45 + p67 * u2) * u4);
}

// SineOfCycles of each lane, as the two-lane form does it.
KESTRUNE_LANE_INLINE Double4 SineOfCycles(Double4 cycles)
{
    using namespace cycle_sine_detail;
    const Double4 whole = (cycles + kRoundMagic) - kRoundMagic;
    const Double4 q = cycles - whole;
    const Int64x4 bits = __builtin_bit_cast(Int64x4, q);
    const Int64x4 sign = bits & static_cast<std::int64_t>(0x8000000000000000ULL);
    const Double4 a = __builtin_bit_cast(Double4, bits ^ sign);
    const Double4 b = 0.5 - a;
    const Double4 folded = a < b ? a : b;
    return SineKernel(__builtin_bit_cast(Double4, __builtin_bit_cast(Int64x4, folded) | sign));
}

KESTRUNE_LANE_INLINE Float4 ToFloat(Double4 x) { return __builtin_convertvector(x, Float4); }
KESTRUNE_LANE_INLINE Double4 ToDouble(Float4 x) { return __builtin_convertvector(x, Double4); }
KESTRUNE_LANE_INLINE Int4 Narrow(Int64x4 mask) { return __builtin_convertvector(mask, Int4); }

// floor(x) for |x| below 2^51, exactly.
KESTRUNE_LANE_INLINE Double4 Floor(Double4 x)
{
    const Double4 rounded = (x + cycle_sine_detail::kRoundMagic) - cycle_sine_detail::kRoundMagic;
    return rounded > x ? rounded - 1.0 : rounded;
}

// PolyBlep(t, dt) of each lane; the divisions only run when some lane is near its wrap.
KESTRUNE_LANE_INLINE Float4 PolyBlep(Double4 t, Double4 dt)
{
    const Int64x4 near = (t < dt) | (t > 1.0 - dt);
    if ((near[0] | near[1] | near[2] | near[3]) == 0)
        return Float4{};
    const Double4 rising = t / dt;
    const Float4 early = ToFloat(2.0 * rising - rising * rising - 1.0);
    const Double4 falling = (t - 1.0) / dt;
    const Float4 late = ToFloat(falling * falling + 2.0 * falling + 1.0);
    const Float4 zero = {};
    const Float4 tail = Narrow(t > 1.0 - dt) ? late : zero;
    const Float4 step = Narrow(t < dt) ? early : tail;
    return Narrow(dt <= 0.0) ? zero : step;
}

KESTRUNE_LANE_INLINE Float4 Saw(Double4 phase, Double4 increment)
{
    return ToFloat((2.0 * phase - 1.0) - ToDouble(PolyBlep(phase, increment)));
}

KESTRUNE_LANE_INLINE Float4 Pulse(Double4 phase, Double4 increment, Float4 width)
{
    const Double4 w = ToDouble(width);
    Double4 d = phase - w;
    d = d < 0.0 ? d + 1.0 : d;
    const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const Float4 level = Narrow(phase < w) ? one : -one;
    return level + PolyBlep(phase, increment) - PolyBlep(d, increment);
}

// BlepOscillator::TriangleFrom: the leaky integrator `state` moves on; returns the clamped value.
KESTRUNE_LANE_INLINE Float4 TriangleFrom(Double4 increment, Float4 pulse, Float4& state)
{
    const Float4 y = ToFloat(4.0 * increment) * pulse + state * 0.9995f;
    state = y;
    const Float4 lo = {-1.1f, -1.1f, -1.1f, -1.1f};
    const Float4 hi = {1.1f, 1.1f, 1.1f, 1.1f};
    return y < lo ? lo : (hi < y ? hi : y);
}

KESTRUNE_LANE_INLINE Float4 Sine(Double4 phase) { return ToFloat(SineOfCycles(phase)); }

// BlepOscillator::Advance: the fractional part of phase + increment.
KESTRUNE_LANE_INLINE Double4 Advance(Double4 phase, Double4 increment)
{
    const Double4 p = phase + increment;
    return p - Floor(p);
}

} // namespace kestrune::dsp::unison_lanes

#else
#define KESTRUNE_HAS_UNISON_LANES 0
#endif
