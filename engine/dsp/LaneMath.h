#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::dsp {

// tan, tanh, sin, exp2 and log2 of runs of floats, several lanes at a time: each computed in
// double precision (LaneMath-inl.h) and rounded once, so every result is the correctly rounded
// value or one float step from it. Written once over Highway's vectors and run on the best
// target allowed (SimdTargets.h); every target gives the same bits.
//
// tan over 0 <= x < pi/2 is the filters' prewarp tangent (PrewarpTan.h) bit for bit.
//
// Ranges: sin and tan for |x| up to 1e5; tanh everywhere; exp2 for x below 128 (0 below about
// -150); log2 for every float (-inf at 0, NaN below, inf at inf). NaN in gives NaN out.
using LaneFunction = void (*)(const float* x, float* out, std::size_t n);

struct LaneMath {
    LaneFunction tan = nullptr;
    LaneFunction tanh = nullptr;
    LaneFunction sin = nullptr;
    LaneFunction exp2 = nullptr;
    LaneFunction log2 = nullptr;
};

// The builds for the best target allowed now; owners choose them when they are prepared, so the
// audio thread calls them directly.
LaneMath ChooseLaneMath();

// out[k] = 2^x[k] for k < n, the exp2 run above through dispatch at each call, for callers that
// hold no LaneMath; PowerOfTwo (PowerOfTwo.h) is its one-lane form, bit for bit. out may be x.
void PowersOfTwo(const float* x, float* out, std::uint32_t n);

} // namespace kestrune::dsp
