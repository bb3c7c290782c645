#pragma once
#include <cstdint>

namespace kestrune::dsp {

// The power curve of an envelope stage ahead of time: out[k] = pow(x, exponent) with
// x = float(done / length) for done = firstDone + k (k < n <= kMaxStagePowers, done < length),
// computed in double precision (log2 and exp2 series to about 1e-15) and rounded once to float:
// the library powf's result, or one float step from it at a rounding boundary. Written once over
// Highway's vectors and run on the best target allowed (SimdTargets.h); every target performs
// the same operations on each lane, so the powers are the same on all of them.
inline constexpr std::uint32_t kMaxStagePowers = 64;

void StagePowers(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n);

} // namespace kestrune::dsp
