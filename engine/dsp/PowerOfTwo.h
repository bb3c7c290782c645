#pragma once

// 2^x for the filters' cutoff exponents, computed in double and rounded once: the correctly
// rounded float or one float step from it at a rounding boundary (as the library exp2f is), the
// same bits on every target and in every build. The one-lane form of PowersOfTwo, so a run's
// powers computed in lanes are these bit for bit.

#include "engine/dsp/LaneMath-inl.h"
#include "engine/dsp/LaneMath.h"

#include <limits>

// Plain code calls the baseline target's function only: a first inclusion inside another
// target's pass would give this plain inline function that target's instructions.
#if HWY_TARGET != HWY_STATIC_TARGET
#error "include PowerOfTwo.h before hwy/foreach_target.h"
#endif

namespace kestrune::dsp {

// 2^x: infinity from 128 on (where 2^x passes the largest float), 0 far below -126, NaN for NaN.
inline float PowerOfTwo(float x)
{
    if (!(x < 128.0f))
        return x == x ? std::numeric_limits<float>::infinity() : x;
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::CappedTag<double, 1> d;
    const double y = x > -1000.0f ? static_cast<double>(x) : -1000.0;
    return static_cast<float>(hn::GetLane(HWY_NAMESPACE::lane_math::Exp2(d, hn::Set(d, y))));
}

} // namespace kestrune::dsp
