/*
 * Scores a candidate render by analysing it and reducing its differences from the reference's
 * analysis to one weighted loss. ScoreCandidate fills the workspace with the candidate's analysis,
 * passes both analyses to the distance functions and keeps their unweighted results in ScoreTerms
 * beside the sum. The two sides may differ in length, so the frame and envelope comparisons walk
 * the reference and look up the proportional candidate position; swapping the arguments can
 * therefore change a result. The distance functions hold no state of their own.
 */
#include "learn/CandidateScoring.h"

#include "io/core/OperationCancelled.h"

#include <algorithm>
#include <cmath>

namespace kestrune::learn {
namespace {

// Weights of the 256-, 1024- and 4096-point band spectrograms; the middle one counts most.
constexpr double kBandWeights[] = {0.28, 0.38, 0.34};

// numerator / denominator rounded to the nearest integer, halves up (both non-negative).
std::size_t RoundedQuotient(std::size_t numerator, std::size_t denominator)
{
    // Adds half a denominator before the integer division: 5 / 2 gives (10 + 2) / 4 = 3. The
    // denominator must not be 0.
    return (2 * numerator + denominator) / (2 * denominator);
}

bool WellFormed(const SpectrogramFrames& s)
{
    // Dividing the size, instead of multiplying the two counts, cannot overflow on a huge
    // frameCount. valuesPerFrame must already be known to be non-zero.
    return s.values.size() % s.valuesPerFrame == 0 && s.values.size() / s.valuesPerFrame == s.frameCount;
}

// Both have frames of the same non-zero number of values, and hold every value they claim.
bool Comparable(const SpectrogramFrames& r, const SpectrogramFrames& c, std::uint64_t fewestFrames = 1)
{
    // The order matters: the zero test has to come before WellFormed, which divides by
    // valuesPerFrame.
    return r.frameCount >= fewestFrames && c.frameCount >= fewestFrames && r.valuesPerFrame != 0 &&
           r.valuesPerFrame == c.valuesPerFrame && WellFormed(r) && WellFormed(c);
}

// Callers must have checked Comparable first; the row pointers and the final division rely on it.
double MeanBandDifference(const SpectrogramFrames& r, const SpectrogramFrames& c)
{
    const std::size_t bands = r.valuesPerFrame;
    double sum = 0.0;
    for (std::size_t i = 0; i < r.frameCount; ++i) {
        const float* rowR = r.values.data() + i * bands;
        const float* rowC = c.values.data() + MapToCandidate(i, r.frameCount, c.frameCount) * bands;
        for (std::size_t b = 0; b < bands; ++b)
            sum += std::abs(static_cast<double>(rowR[b]) - static_cast<double>(rowC[b]));
    }
    return sum / static_cast<double>(r.frameCount * bands);
}

} // namespace

bool PitchIsTrusted(const AudioFeatures& reference)
{
    return !(reference.pitchConfidence < 0.2 || reference.voicedFraction < 0.25);
}

double PitchPenalty(const AudioFeatures& reference, const AudioFeatures& candidate)
{
    if (!PitchIsTrusted(reference))
        return 0.0;
    const double c = reference.pitchConfidence;
    const double fR = reference.fundamentalHz;
    const double fC = candidate.fundamentalHz;
    // The negated comparisons also catch NaN. This fixed penalty is not scaled by trust.
    if (!(fR > 20.0) || !(fC > 20.0))
        return 1.0;
    const double trust = std::clamp(0.45 + 0.35 * c + 0.2 * reference.pitchStability, 0.0, 1.0);
    // The cap is reached at 4 semitones. An octave would give 6, is cut to 2, and with confidence
    // 0.2 and stability 0 (trust 0.52) costs 1.04.
    return std::min(0.5 * 12.0 * std::abs(std::log2(fR / fC)), 2.0) * trust;
}

double FeatureDistance(const AudioFeatures& r, const AudioFeatures& c)
{
    // The weights add up to 1.21, so this is a weighted sum and not a mean. The floors damp
    // differences between small values: centroids of 100 and 40 Hz give 60 / 120 = 0.5 and add
    // 0.10.
    return 0.20 * RelativeDifference(r.spectralCentroidHz, c.spectralCentroidHz, 120.0) +
           0.15 * RelativeDifference(r.rolloffHz, c.rolloffHz, 250.0) +
           0.16 * std::abs(r.spectralFlatness - c.spectralFlatness) +
           0.14 * std::abs(r.harmonicity - c.harmonicity) +
           0.13 * std::abs(r.inharmonicity - c.inharmonicity) +
           0.10 * std::min(std::abs(r.spectralSlope - c.spectralSlope) / 12.0, 1.5) +
           0.09 * std::abs(r.transientStrength - c.transientStrength) +
           0.08 * std::abs(r.temporalCentroid - c.temporalCentroid) +
           0.08 * std::abs(r.voicedFraction - c.voicedFraction) +
           0.08 * RelativeDifference(r.rms, c.rms, 0.025);
}

std::size_t MapToCandidate(std::size_t i, std::size_t referenceCount, std::size_t candidateCount)
{
    // A single reference position would make the denominator below 0. For an empty candidate the
    // returned 0 is no valid index, so callers rule that case out first.
    if (referenceCount <= 1 || candidateCount == 0)
        return 0;
    // Maps first to first and last to last. With 5 reference and 3 candidate positions, i = 1
    // gives 2 / 4, rounded up to 1, and i = 3 gives 6 / 4, rounded up to 2.
    return std::min(RoundedQuotient((candidateCount - 1) * i, referenceCount - 1), candidateCount - 1);
}

double RelativeDifference(double a, double b, double floor)
{
    return std::abs(a - b) / std::max({std::abs(a), std::abs(b), floor});
}

double EnvelopeDistance(std::span<const float> a, std::span<const float> b, double cap)
{
    if (a.empty() || b.empty())
        return a.empty() != b.empty() ? 1.0 : 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float difference = std::abs(a[i] - b[MapToCandidate(i, a.size(), b.size())]);
        // Capping each point, not the mean, limits what one outlier can add: with a cap of 2, a
        // difference of 5 counts as 2.
        sum += std::min(static_cast<double>(difference), cap);
    }
    return sum / static_cast<double>(a.size());
}

double HarmonicDistance(const SpectrogramFrames& r, const SpectrogramFrames& c)
{
    if (!Comparable(r, c))
        return 0.0;
    const std::size_t harmonics = r.valuesPerFrame;
    double weighted = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < r.frameCount; ++i) {
        const float* rowR = r.values.data() + i * harmonics;
        const float* rowC = c.values.data() + MapToCandidate(i, r.frameCount, c.frameCount) * harmonics;
        for (std::size_t k = 1; k <= harmonics; ++k) {
            // k is the harmonic number, counted from 1, while the rows are indexed from 0.
            // Harmonic 4 weighs half as much as the fundamental.
            const double w = 1.0 / std::sqrt(static_cast<double>(k));
            weighted += std::abs(static_cast<double>(rowR[k - 1]) - static_cast<double>(rowC[k - 1])) * w;
            weights += w;
        }
    }
    return weights > 0.0 ? weighted / weights : 0.0;
}

double SpectralChangeDistance(const SpectrogramFrames& r, const SpectrogramFrames& c)
{
    const std::size_t nR = r.frameCount;
    const std::size_t nC = c.frameCount;
    // A step needs two frames on each side; this also keeps nR - 1 and nC - 1 at 1 or more.
    if (!Comparable(r, c, 2))
        return 0.0;
    const std::size_t bands = r.valuesPerFrame;
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < nR; ++i) {
        // Picks the candidate frame where the matching step ends. The lower bound of 1 keeps the
        // frame before it in range: 9 reference and 3 candidate frames give 2 / 8 for i = 0, which
        // rounds to 0 and is raised to 1. A two-frame reference uses the candidate's first step.
        const std::size_t end = nR == 2 ? 1 : std::clamp(RoundedQuotient((i + 1) * (nC - 1), nR - 1), std::size_t{1}, nC - 1);
        const float* fromR = r.values.data() + i * bands;
        const float* toR = fromR + bands;
        const float* toC = c.values.data() + end * bands;
        const float* fromC = toC - bands;
        for (std::size_t b = 0; b < bands; ++b) {
            const double dR = static_cast<double>(toR[b]) - static_cast<double>(fromR[b]);
            const double dC = static_cast<double>(toC[b]) - static_cast<double>(fromC[b]);
            // Only the reference's direction selects the factor: a rise of 0.4 against a flat
            // candidate costs 0.54, a fall of 0.4 costs 0.4.
            sum += std::abs(dR - dC) * (dR > 0.0 ? 1.35 : 1.0);
        }
    }
    return sum / static_cast<double>((nR - 1) * bands);
}

ScoreTerms ScoreCandidate(const ScoringAnalysis& reference, std::span<const float> candidate, std::stop_token stop,
                          ScoringWorkspace& workspace)
{
    core::ThrowIfCancelled(stop);
    ScoreTerms t;
    // Overwrites the previous candidate's analysis, so a workspace must not be shared by calls
    // that run at the same time.
    AnalyzeForScoringInto(candidate, reference.sampleRate, stop, workspace.spectrum, workspace.candidate);
    const ScoringAnalysis& c = workspace.candidate;

    double bandSum = 0.0, bandWeights = 0.0, changeSum = 0.0, changeWeights = 0.0;
    const std::size_t resolutions =
        std::min({reference.bandSpectrograms.size(), c.bandSpectrograms.size(), std::size(kBandWeights)});
    for (std::size_t r = 0; r < resolutions; ++r) {
        const SpectrogramFrames& fromR = reference.bandSpectrograms[r];
        const SpectrogramFrames& fromC = c.bandSpectrograms[r];
        // A skipped resolution adds neither distance nor weight, so the rest are renormalised:
        // with only the first two, the sums are divided by 0.66.
        if (!Comparable(fromR, fromC))
            continue;
        bandSum += kBandWeights[r] * MeanBandDifference(fromR, fromC);
        bandWeights += kBandWeights[r];
        changeSum += kBandWeights[r] * SpectralChangeDistance(fromR, fromC);
        changeWeights += kBandWeights[r];
    }
    // With nothing to compare, the band term takes its worst value, so a missing spectrogram
    // cannot pass for a perfect match.
    t.bandSpectrumDistance = bandWeights > 0.0 ? bandSum / bandWeights : 1.0;
    t.spectralChangeDistance = changeWeights > 0.0 ? changeSum / changeWeights : 0.0;
    t.harmonicDistance = HarmonicDistance(reference.harmonicSpectrogram, c.harmonicSpectrogram);
    t.loudnessDistance = EnvelopeDistance(reference.loudnessEnvelope, c.loudnessEnvelope, 2.0);
    t.onsetDistance = EnvelopeDistance(reference.onsetEnvelope, c.onsetEnvelope, 1.0);
    t.pitchPenalty = PitchPenalty(reference.features, c.features);
    t.featureDistance = FeatureDistance(reference.features, c.features);
    // Band differences weigh most: 0.1 more there adds 0.235 to the loss, against 0.082 for
    // spectral change.
    t.loss = 0.82 * t.spectralChangeDistance + 2.35 * t.bandSpectrumDistance + 1.1 * t.harmonicDistance +
             0.76 * t.loudnessDistance + 0.52 * t.onsetDistance + 1.0 * t.pitchPenalty + 0.54 * t.featureDistance;
    return t;
}

ScoreTerms ScoreCandidate(const ScoringAnalysis& reference, std::span<const float> candidate, std::stop_token stop)
{
    // The buffers last for this call only; repeated scoring should pass a workspace to reuse them.
    ScoringWorkspace workspace;
    return ScoreCandidate(reference, candidate, stop, workspace);
}

} // namespace kestrune::learn
