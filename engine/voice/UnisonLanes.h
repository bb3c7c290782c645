#pragma once
// Four unison voices of the classic oscillators side by side in vector lanes: the waveform
// readers of BlepOscillator over four-double lanes (BlepLanes.h), so the lanes give the scalar
// results bit for bit.
// For code compiled for AVX2 only (the four-double vectors are one register there); everything
// is forced inline so that no vector crosses a call.
#include "engine/dsp/Float4.h"
#include "engine/dsp/BlepLanes.h"

#if KESTRUNE_HAS_FLOAT4 && KESTRUNE_HAS_DOUBLE2 && (defined(__x86_64__) || defined(__i386__))
#define KESTRUNE_HAS_UNISON_LANES 1

#define KESTRUNE_LANE_INLINE [[gnu::always_inline]] inline __attribute__((target("avx2")))

namespace kestrune::dsp::unison_lanes {

using Double4 = double __attribute__((vector_size(32)));
using Int64x4 = std::int64_t __attribute__((vector_size(32)));

// The oscillator arithmetic of BlepLanes.h, four lanes at once.
KESTRUNE_LANE_INLINE Float4 Saw(Double4 phase, Double4 increment)
{
    return blep::Saw(phase, blep::PolyBlep(phase, increment));
}

KESTRUNE_LANE_INLINE Float4 Pulse(Double4 phase, Double4 increment, Float4 width)
{
    return blep::Pulse(phase, increment, blep::ToDouble<Double4>(width), blep::PolyBlep(phase, increment));
}

KESTRUNE_LANE_INLINE Float4 TriangleFrom(Double4 increment, Float4 pulse, Float4& state)
{
    return blep::TriangleFrom(increment, pulse, state);
}

KESTRUNE_LANE_INLINE Float4 Sine(Double4 phase) { return blep::Sine(phase); }

KESTRUNE_LANE_INLINE Double4 Advance(Double4 phase, Double4 increment) { return blep::Advance(phase, increment); }

} // namespace kestrune::dsp::unison_lanes

#else
#define KESTRUNE_HAS_UNISON_LANES 0
#endif
