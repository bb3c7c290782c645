#pragma once

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/LaneBlocks.h"
#include "model/Clamp.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

// Clamp that also gives an answer for NaN: NaN becomes lo, infinities become the nearer bound.
// Finite values behave exactly as std::clamp. Used wherever a NaN would otherwise stick in state.
inline float SafeClamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }
inline double SafeClamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// GuardedClamp (a value that is not finite takes a fixed fallback first) is the model's.

// A rate that must be at least 1; NaN becomes 1 as well.
inline double AtLeastOne(double rate) { return rate >= 1.0 ? rate : 1.0; }

// FlushTiny, the recursive states' flush to 0, is a lane block (LaneBlocks.h).

// Linear interpolation that returns exactly a at t = 0 and exactly b at t = 1.
inline float LerpExact(float a, float b, float t) { return (1.0f - t) * a + t * b; }

} // namespace kestrune::dsp
