#pragma once

// tan(x) for a filter's frequency prewarp, 0 <= x < pi/2, computed in double and rounded once:
// the correctly rounded float over that range, in less than half the time of the float tan. The
// one-lane form of the lane function (LaneMath-inl.h), so a run's tangents computed in lanes
// (LaneMath's tan) are these bit for bit.

#include "engine/dsp/LaneMath-inl.h"

// Plain code calls the baseline target's function only: a first inclusion inside another
// target's pass would give this plain inline function that target's instructions.
#if HWY_TARGET != HWY_STATIC_TARGET
#error "include PrewarpTan.h before hwy/foreach_target.h"
#endif

namespace kestrune::dsp {

inline float PrewarpTan(float x)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::CappedTag<double, 1> d;
    return static_cast<float>(hn::GetLane(HWY_NAMESPACE::lane_math::PrewarpTan(d, hn::Set(d, static_cast<double>(x)))));
}

// A prewarp tangent computed ahead (in a run, by the lane function) for the prewarp argument x: a
// filter whose own argument is x takes it instead of computing the same value again.
struct PrewarpHint {
    float argument;
    float tangent;
};

} // namespace kestrune::dsp
