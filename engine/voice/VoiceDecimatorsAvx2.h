#pragma once
#include <cstdint>

namespace kestrune::dsp::voice_decimators_avx2 {

// The window sums of VoiceDecimators for 4 and 6 channels with four channels to a register: per
// channel the same products and the same even / odd partial sums in the same order as the
// two-lane path, so the results are bit-identical. Call only when CpuHasAvx2().
// `window` rows hold 6 doubles, `c` one coefficient per row; rows first..last are summed.
void FilterFour(const double (*window)[6], const double* c, std::uint32_t first, std::uint32_t last, float* out);
// FilterFour of `count` (at most 4) windows at once, each with exactly FilterFour's sums.
void FilterFourGroup(const double (*const* windows)[6], int count, const double* c, std::uint32_t first,
                     std::uint32_t last, float (*out)[6]);
void FilterSix(const double (*window)[6], const double* c, std::uint32_t first, std::uint32_t last, float* out);

} // namespace kestrune::dsp::voice_decimators_avx2
