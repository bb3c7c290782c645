#pragma once
#include <cstdint>

namespace kestrune::dsp::partial_bank_avx2 {

// The partial bank's arrays for one sample's step.
struct PartialArrays {
    double* sines;
    double* cosines;
    double* phases;
    const double* stepSines;
    const double* stepCosines;
    const double* increments;
    const double* amplitudes;
};

// Partials 0 .. 4 * (count / 4) - 1 of PartialBank::Next's two-lane loop, four partials to an AVX2
// register: the rotations and phase steps lane by lane as there, and the products added into
// `sum` (two lanes: even and odd partials) pair by pair in the same order, so the result is
// bit-identical. Returns the number of partials done. Call only when CpuHasAvx2() and every
// increment lies inside -1..1.
std::uint32_t StepQuads(const PartialArrays& a, std::uint32_t count, bool sounding, double* sum);

} // namespace kestrune::dsp::partial_bank_avx2
