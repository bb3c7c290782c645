#pragma once

#include "engine/dsp/Float4.h"
#include "engine/dsp/LaneBlocks.h"
#include "engine/dsp/LaneCalls.h"

#include <cstring>

namespace kestrune::dsp {

namespace fast_tanh_detail {
inline constexpr float kSaturation = HWY_NAMESPACE::lane::kTanhSaturation;
} // namespace fast_tanh_detail

// Single-precision tanh as a rational minimax approximation, exactly +-1 from |x| = 7.9053 on,
// within 4e-7 of std::tanh, exactly 0 at 0, odd, NaN stays NaN, and about three times faster than
// the library call: the lane block of LaneBlocks-inl.h on one lane.
inline float FastTanh(float x) { return lane1::Value(lane1::lane::FastTanh(lane1::F1(), lane1::Of(x))); }

// The drive's shape tanh(gain x) / tanhGain (SoftDrive, the master bus's saturation).
inline float DriveShape(float x, float gain, float tanhGain)
{
    using lane1::Of;
    return lane1::Value(lane1::lane::DriveShape(lane1::F1(), Of(x), Of(gain), Of(tanhGain)));
}

#if KESTRUNE_HAS_FLOAT4
// Four lanes at once, each bit-identical to the scalar FastTanh.
inline Float4 FastTanh(Float4 x)
{
    alignas(16) float lanes[4];
    std::memcpy(lanes, &x, sizeof x);
    RunTanhLanes(lanes);
    std::memcpy(&x, lanes, sizeof x);
    return x;
}
#endif

} // namespace kestrune::dsp
