#pragma once
#include "learn/AnalysisWorkspace.h"

#include <cstddef>
#include <span>
#include <stop_token>

namespace kestrune::learn {

struct PitchEstimate {
    double frequencyHz = 0.0; // 0: no pitch
    double confidence = 0.0;  // 0..1
};

// The time-domain pitch of a recording over up to three segments.
struct PitchTrack {
    double fundamentalHz = 0.0; // median of the voiced segments; 0 without any
    double confidence = 0.0;    // mean segment confidence
    double stability = 0.0;     // exp(-cents spread / 45) of the voiced segments
    double voicedFraction = 0.0;
};

// Normalised autocorrelation pitch of one segment (at least 512 samples, else none).
// Throws core::OperationCancelled on a stop request (tested every four lags).
PitchEstimate EstimateSegmentPitch(std::span<const float> segment, double sampleRate, std::stop_token stop);
PitchEstimate EstimateSegmentPitch(std::span<const float> segment, double sampleRate, std::stop_token stop,
                                   AnalysisWorkspace& workspace);

// Segments of up to 4096 samples at the start, middle and end, each estimated on its own.
PitchTrack TrackPitch(std::span<const float> samples, double sampleRate, std::stop_token stop);
PitchTrack TrackPitch(std::span<const float> samples, double sampleRate, std::stop_token stop,
                      AnalysisWorkspace& workspace);

// Harmonic-sum pitch over a mean magnitude spectrum of transformSize / 2 + 1 bins, nudged
// towards the time-domain track when that is confident.
PitchEstimate EstimatePitch(std::span<const double> meanSpectrum, double sampleRate, std::size_t transformSize,
                            const PitchTrack& prior);

// Combines the time-domain pitch with the spectral one: close estimates are blended, a
// distant spectral estimate wins only when clearly more confident, and a weak time-domain
// pitch gives way to the spectral one.
PitchEstimate FusePitch(PitchEstimate timeDomain, PitchEstimate spectral);

} // namespace kestrune::learn
