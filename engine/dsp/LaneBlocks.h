#pragma once

// The scalar forms of the lane blocks (LaneBlocks-inl.h): each is the block's one definition run
// on a single lane of the baseline target, so the plain voice renderer computes exactly what every
// lane of the vector renderers computes. (The baseline target of GCC 12 is Highway's one-lane
// scalar build, so plain code runs stereo pairs as two single lanes.)

#include "engine/dsp/LaneBlocks-inl.h"

// Plain code calls the baseline target's blocks only: a first inclusion inside another target's
// pass would give plain inline functions that target's instructions.
#if HWY_TARGET != HWY_STATIC_TARGET
#error "include LaneBlocks.h before hwy/foreach_target.h"
#endif

#include <cmath>

#if defined(__GNUC__)
#define KESTRUNE_HAS_FLOAT4 1
#else
#define KESTRUNE_HAS_FLOAT4 0
#endif

namespace kestrune::dsp {

namespace lane1 {
namespace hn = hwy::HWY_NAMESPACE;
namespace lane = HWY_NAMESPACE::lane;
using F1 = hn::CappedTag<float, 1>;
using D1 = hn::CappedTag<double, 1>;

inline hn::Vec<F1> Of(float x) { return hn::Set(F1(), x); }
inline hn::Vec<D1> Of(double x) { return hn::Set(D1(), x); }
inline float Value(hn::Vec<F1> v) { return hn::GetLane(v); }
inline double Value(hn::Vec<D1> v) { return hn::GetLane(v); }
} // namespace lane1

// Recursive states are flushed to 0 below this magnitude so that decaying tails never go denormal.
inline float FlushTiny(float v)
{
    return lane1::Value(lane1::lane::FlushTiny(lane1::F1(), lane1::Of(v)));
}

} // namespace kestrune::dsp
