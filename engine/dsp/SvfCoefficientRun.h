#pragma once

#include <cstddef>

namespace kestrune::dsp {

// The coefficients of many state-variable filters at once: entry i is what
// StateVariableFilter::SetCoefficients(cutoffHz[i], resonance[i]) computes for a filter whose
// sample rate, as float, is rate[i] and whose upper cutoff, 0.475 of its rate as float, is
// ceiling[i], bit for bit, on the best target allowed (SimdTargets.h).
struct SvfCoefficientLanes {
    const float* cutoffHz;
    const float* resonance;
    const float* rate;
    const float* ceiling;
    float* g;
    float* k;
    float* a1;
    float* a2;
    float* a3;
};

// The lanes cover entries 0 .. count rounded up to a multiple of kSvfCoefficientBlock: the
// arrays hold that many entries.
inline constexpr std::size_t kSvfCoefficientBlock = 16;

void RunSvfCoefficients(const SvfCoefficientLanes& lanes, std::size_t count);

} // namespace kestrune::dsp
