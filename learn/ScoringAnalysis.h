#pragma once
#include "learn/AudioFeatures.h"
#include "learn/AnalysisWorkspace.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// A spectrogram whose every value lies in -1..0 relative to the strongest value of its own
// frame (0); -1 is the bottom of the frame's range or anything below it.
struct SpectrogramFrames {
    std::uint64_t frameCount = 0;
    std::uint64_t valuesPerFrame = 0; // bands or harmonics; kept when there are no frames
    std::vector<float> values;        // frameCount x valuesPerFrame, frame by frame
};

// The view of a recording that candidate scoring compares.
struct ScoringAnalysis {
    double sampleRate = 0.0;
    AudioFeatures features;
    std::vector<float> loudnessEnvelope; // log10 rms every 5 ms
    std::vector<float> onsetEnvelope;    // rises of the loudness, 0..1
    std::vector<SpectrogramFrames> bandSpectrograms; // 256-point / 48 bands, 1024 / 64, 4096 / 72
    SpectrogramFrames harmonicSpectrogram;           // 2048-point, 24 harmonics of the own pitch
};

// Every builder throws core::OperationCancelled on a stop request (tested per value or frame).
// Transform sizes must be powers of two; BandFrames and HarmonicFrames throw
// std::invalid_argument for any other size that they would transform.

ScoringAnalysis AnalyzeForScoring(std::span<const float> samples, double sampleRate, std::stop_token stop);
// The same analysis written into `out`, reusing its vectors and the workspace's buffers, so
// that a thread scoring many candidates allocates once.
void AnalyzeForScoringInto(std::span<const float> samples, double sampleRate, std::stop_token stop,
                           AnalysisWorkspace& workspace, ScoringAnalysis& out);

// log10(rms + 1e-5) of 20 ms frames every 5 ms; ceil(n / hop) values.
std::vector<float> LoudnessEnvelope(std::span<const float> samples, double sampleRate, std::stop_token stop);

// The positive steps of an envelope, scaled so that the largest is 1; the first value is 0.
std::vector<float> OnsetEnvelope(std::span<const float> envelope);

// Power in `bandCount` log-spaced bands from 28 Hz to 0.49 x the rate, frames a quarter
// transform apart, in units of 80 dB below each frame's strongest band.
SpectrogramFrames BandFrames(std::span<const float> samples, double sampleRate, std::size_t transformSize,
                             std::size_t bandCount, std::stop_token stop);

// Levels of harmonics 1..harmonicCount of `fundamentalHz`, frames a quarter transform apart,
// in units of 72 dB below each frame's strongest harmonic; empty without a pitch above 20 Hz.
SpectrogramFrames HarmonicFrames(std::span<const float> samples, double sampleRate, double fundamentalHz,
                                 std::size_t transformSize, std::size_t harmonicCount, std::stop_token stop);

} // namespace kestrune::learn
