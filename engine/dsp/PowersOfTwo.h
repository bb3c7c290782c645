#pragma once
#include <cstdint>

namespace kestrune::dsp {

// out[k] = PowerOfTwo(x[k]) for k < n (PowerOfTwo.h), several lanes at a time on the best target
// allowed (SimdTargets.h), the same bits on every target. out may be x.
void PowersOfTwo(const float* x, float* out, std::uint32_t n);

} // namespace kestrune::dsp
