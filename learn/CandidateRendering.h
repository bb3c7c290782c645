#pragma once
#include "model/Patch.h"

#include <span>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// One rendered note, left and right of equal length.
struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

inline constexpr std::size_t kRenderBlockSamples = 128;

// Plays one note of the patch offline on an engine of its own: at the patch's fundamental,
// full velocity, from sample 0, released after `holdSeconds` (<= 0: the length less the
// patch's longest release, at least 0.03 s), for `lengthSeconds` in 128-sample blocks.
// A length that is not positive and finite, or a rate not above 1 Hz, gives silence without
// an engine. Throws core::OperationCancelled on a stop request (tested before every block).
StereoRender RenderCandidate(const dsp::Patch& patch, double sampleRate, double lengthSeconds, double holdSeconds,
                             std::stop_token stop);

// The same note mixed to mono: (left + right) x 1/sqrt(2).
std::vector<float> RenderCandidateMono(const dsp::Patch& patch, double sampleRate, double lengthSeconds,
                                       double holdSeconds, std::stop_token stop);
// The mono render written into `out`, reusing its storage.
void RenderCandidateMonoInto(const dsp::Patch& patch, double sampleRate, double lengthSeconds, double holdSeconds,
                             std::stop_token stop, std::vector<float>& out);

// Samples rendered for a length: truncate(length x rate), 0 for a length that is not
// positive and finite or a rate that is not finite.
std::size_t RenderSampleCount(double sampleRate, double lengthSeconds);

// The sample at which the note is released: truncate(rate x clamp(hold, 0, length)), where a
// hold that is not positive becomes max(length - longest release, 0.03).
std::size_t ReleaseSample(double sampleRate, double lengthSeconds, double holdSeconds, double longestReleaseSeconds);

} // namespace kestrune::learn
