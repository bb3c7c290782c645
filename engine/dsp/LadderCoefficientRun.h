#pragma once

#include <cstddef>

namespace kestrune::dsp {

// The cutoff terms of many ladder filters at once: entry i is the g, h and feedback that
// LadderFilter::SetCoefficients(cutoffHz[i], ...) computes for a filter whose rate, as float, is
// rate[i], whose upper cutoff, 0.44 of its rate as float, is ceiling[i] and whose resonance gave
// it rawFeedback[i], bit for bit, on the best target allowed (SimdTargets.h). The terms of
// resonance and drive stay the filter's own.
struct LadderCoefficientLanes {
    const float* cutoffHz;
    const float* rate;
    const float* ceiling;
    const float* rawFeedback;
    float* g;
    float* h;
    float* feedback;
};

// The lanes cover entries 0 .. count rounded up to a multiple of kLadderCoefficientBlock (no
// target has more float lanes to a vector of doubles): the arrays hold that many entries.
inline constexpr std::size_t kLadderCoefficientBlock = 8;

void RunLadderCoefficients(const LadderCoefficientLanes& lanes, std::size_t count);

} // namespace kestrune::dsp
