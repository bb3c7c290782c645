#pragma once
#include <cstdint>

namespace kestrune::dsp {

// The power curve of an envelope stage ahead of time: out[k] = pow(x, exponent) with
// x = float(done / length) for done = firstDone + k (k < n, done < length), computed four at a
// time in double precision (log2 and exp2 series to about 1e-15) and rounded once to float: the
// library powf's result, or one float step from it at a rounding boundary. AVX2 only: call when
// CpuHasAvx2().
void StagePowersAvx2(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n);

} // namespace kestrune::dsp
