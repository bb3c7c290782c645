#pragma once
#include "learn/AnalysisWorkspace.h"
#include "learn/AudioFeatures.h"

#include <span>
#include <stop_token>

namespace kestrune::learn {

// Describes a mono recording: level and envelope, the shape of its mean spectrum, a fused
// pitch, harmonic structure and transients. Empty input or a rate that is not above 1 Hz
// (or not finite) gives the all-zero record. Throws core::OperationCancelled on a stop request.
AudioFeatures AnalyzeAudio(std::span<const float> samples, double sampleRate, std::stop_token stop);
// The same analysis with the workspace's buffers, for threads that analyse many recordings.
AudioFeatures AnalyzeAudio(std::span<const float> samples, double sampleRate, std::stop_token stop,
                           AnalysisWorkspace& workspace);

// Seconds from the first sample at 10 % of peak to the first one after it at 90 %;
// 0 when peak is not above 1e-9 or the samples never reach those levels.
double MeasureAttack(std::span<const float> samples, double sampleRate, double peak, std::stop_token stop);

} // namespace kestrune::learn
