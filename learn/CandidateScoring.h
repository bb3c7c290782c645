#pragma once
#include "learn/ScoringAnalysis.h"
#include "learn/AnalysisWorkspace.h"

#include <cstddef>
#include <span>
#include <stop_token>

namespace kestrune::learn {

// How far a candidate render is from the reference: the loss and the seven weighted
// distances it sums. Lower is better; 0 is no measurable difference.
struct ScoreTerms {
    double loss = 0.0;
    double bandSpectrumDistance = 0.0;   // 0..1; 1 when no band spectrogram could be compared
    double spectralChangeDistance = 0.0; // 0..2.7
    double harmonicDistance = 0.0;       // 0..1
    double loudnessDistance = 0.0;       // 0..2
    double onsetDistance = 0.0;          // 0..1
    double pitchPenalty = 0.0;           // 0..2
    double featureDistance = 0.0;        // >= 0
};

// What one thread keeps while it scores many candidates: transform buffers and the
// candidate's analysis, whose vectors keep their capacity from call to call.
struct ScoringWorkspace {
    AnalysisWorkspace spectrum;
    ScoringAnalysis candidate;
};

// Analyses the candidate at the reference's sample rate and compares it with the reference.
// Throws core::OperationCancelled on a stop request.
ScoreTerms ScoreCandidate(const ScoringAnalysis& reference, std::span<const float> candidate, std::stop_token stop);
ScoreTerms ScoreCandidate(const ScoringAnalysis& reference, std::span<const float> candidate, std::stop_token stop,
                          ScoringWorkspace& workspace);

// The candidate position compared with reference position i of referenceCount positions.
std::size_t MapToCandidate(std::size_t i, std::size_t referenceCount, std::size_t candidateCount);

// Mean of min(|a_i - b_j|, cap) over the reference; 1 when exactly one side is empty, 0 when both are.
double EnvelopeDistance(std::span<const float> reference, std::span<const float> candidate, double cap);

// Mean difference of the harmonic levels, harmonic k weighted by 1 / sqrt(k); 0 when the
// spectrograms cannot be compared.
double HarmonicDistance(const SpectrogramFrames& reference, const SpectrogramFrames& candidate);

// Mean mismatch of the frame-to-frame steps of two spectrograms, a rise in the reference
// weighing 1.35; 0 when they cannot be compared.
double SpectralChangeDistance(const SpectrogramFrames& reference, const SpectrogramFrames& candidate);

// Whether a reference's pitch is confident and voiced enough to be compared with (confidence
// at least 0.2, voiced fraction at least 0.25).
bool PitchIsTrusted(const AudioFeatures& reference);

// 0.5 per semitone between the fundamentals, at most 2, weighted by how far the reference's
// pitch can be trusted; 0 for an unpitched reference, 1 when only the candidate has no pitch.
double PitchPenalty(const AudioFeatures& reference, const AudioFeatures& candidate);

// Weighted differences of centroid, roll-off, flatness, harmonicity, inharmonicity, slope,
// transients, temporal centroid, voicing and level.
double FeatureDistance(const AudioFeatures& reference, const AudioFeatures& candidate);

// |a - b| / max(|a|, |b|, floor).
double RelativeDifference(double a, double b, double floor);

} // namespace kestrune::learn
