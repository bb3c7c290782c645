/*
 * Checks how a candidate sound is scored against a reference analysed beforehand by
 * AnalyzeForScoring. ScoreCandidate fills ScoreTerms with separate distances, whose weighted sum
 * is the loss; lower is closer. Some tests run that whole path on generated tones, while the table
 * tests call single distance functions with small inputs worked out by hand. Several cases pin
 * what a distance returns when there is nothing to compare.
 */
#include "learn/CandidateScoring.h"

#include "io/core/OperationCancelled.h"
#include "tests/learn/SignalFixture.h"

#include "tests/learn/FeatureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;

namespace {

constexpr double kRate = 48000.0;

// Builds a spectrogram from a flat list, frame after frame: four values at two per frame make two
// frames. valuesPerFrame must not be 0, and the list should hold whole frames, because the
// division drops a remainder from the count.
SpectrogramFrames Frames(std::uint64_t valuesPerFrame, std::vector<float> values)
{
    // Braces evaluate from left to right, so the size is read before the vector is moved away.
    return {values.size() / valuesPerFrame, valuesPerFrame, std::move(values)};
}


// A tone with a few harmonics and a short attack, so that every view has something in it.
std::vector<float> Tone(double hz, double amplitude, std::size_t count)
{
    std::vector<float> out(count, 0.0f);
    for (int h = 1; h <= 3; ++h) {
        const auto partial = Sine(hz * h, amplitude / h, count, kRate);
        for (std::size_t i = 0; i < count; ++i)
            out[i] += partial[i] * static_cast<float>(std::min(1.0, double(i) / 600.0));
    }
    return out;
}

} // namespace

TEST(CandidateScoring, AReferenceScoredAgainstItselfHasNoLoss)
{
    const auto tone = Tone(196.0, 0.4, 24000);
    const ScoringAnalysis reference = AnalyzeForScoring(tone, kRate, {});
    const ScoreTerms t = ScoreCandidate(reference, tone, {});
    EXPECT_EQ(t.loss, 0.0);
    EXPECT_EQ(t.bandSpectrumDistance, 0.0);
    EXPECT_EQ(t.spectralChangeDistance, 0.0);
    EXPECT_EQ(t.harmonicDistance, 0.0);
    EXPECT_EQ(t.loudnessDistance, 0.0);
    EXPECT_EQ(t.onsetDistance, 0.0);
    EXPECT_EQ(t.pitchPenalty, 0.0);
    EXPECT_EQ(t.featureDistance, 0.0);
}

TEST(CandidateScoring, ASilentCandidateMissesPitchAndLevel)
{
    const auto tone = Tone(220.0, 0.5, 24000);
    const ScoringAnalysis reference = AnalyzeForScoring(tone, kRate, {});
    // With a reference below these levels the pitch penalty is 0, as PitchPenaltyTable shows, and
    // the 1.0 expected further down could not occur.
    ASSERT_GE(reference.features.pitchConfidence, 0.2);
    ASSERT_GE(reference.features.voicedFraction, 0.25);
    const ScoreTerms t = ScoreCandidate(reference, std::vector<float>(24000, 0.0f), {});
    EXPECT_EQ(t.pitchPenalty, 1.0);
    EXPECT_EQ(t.harmonicDistance, 0.0);
    EXPECT_GT(t.loudnessDistance, 1.9);
    EXPECT_LE(t.loudnessDistance, 2.0);
    EXPECT_GT(t.loss, 3.0);
    // The comparison is exact and floating-point addition depends on order, so rearranging these
    // terms can change the last bits and fail the test.
    const double sum = 0.82 * t.spectralChangeDistance + 2.35 * t.bandSpectrumDistance + 1.1 * t.harmonicDistance +
                       0.76 * t.loudnessDistance + 0.52 * t.onsetDistance + 1.0 * t.pitchPenalty +
                       0.54 * t.featureDistance;
    EXPECT_EQ(t.loss, sum);
}

TEST(CandidateScoring, CloserCandidatesScoreLower)
{
    const ScoringAnalysis reference = AnalyzeForScoring(Tone(220.0, 0.4, 24000), kRate, {});
    ScoringWorkspace workspace;
    const double near = ScoreCandidate(reference, Tone(222.0, 0.38, 24000), {}, workspace).loss;
    const double octave = ScoreCandidate(reference, Tone(440.0, 0.4, 24000), {}, workspace).loss;
    const double quiet = ScoreCandidate(reference, Tone(220.0, 0.004, 24000), {}, workspace).loss;
    EXPECT_LT(near, octave);
    EXPECT_LT(near, quiet);
    // The workspace keeps nothing from one candidate to the next.
    EXPECT_EQ(ScoreCandidate(reference, Tone(222.0, 0.38, 24000), {}).loss, near);
}

TEST(CandidateScoring, PitchPenaltyTable)
{
    struct Row {
        const char* what;
        AudioFeatures reference;
        double candidateHz;
        double penalty;
    };
    // The arguments are hz, confidence, stability and voiced fraction. A candidate without pitch,
    // or at 20 Hz, costs a flat 1.0, less than the 2.0 of a fully trusted octave error. The last
    // two rows cost nothing even though the candidate has no pitch, because the reference's own
    // pitch is too doubtful to hold a candidate to.
    const Row rows[] = {
        {"one octave up, fully trusted", PitchFeatures(220.0, 1.0, 1.0, 1.0), 440.0, 2.0},
        {"50 cents sharp, half confident, unstable", PitchFeatures(440.0, 0.5, 0.0, 1.0), 440.0 * std::exp2(50.0 / 1200.0),
         0.15625},
        {"one semitone, fully trusted", PitchFeatures(220.0, 1.0, 1.0, 1.0), 220.0 * std::exp2(1.0 / 12.0), 0.5},
        {"unpitched candidate", PitchFeatures(220.0, 0.9, 1.0, 1.0), 0.0, 1.0},
        {"candidate at 20 Hz", PitchFeatures(220.0, 0.9, 1.0, 1.0), 20.0, 1.0},
        {"reference barely confident", PitchFeatures(220.0, 0.19, 1.0, 1.0), 0.0, 0.0},
        {"reference barely voiced", PitchFeatures(220.0, 1.0, 1.0, 0.24), 0.0, 0.0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(PitchPenalty(row.reference, PitchFeatures(row.candidateHz, 1.0, 1.0, 1.0)), row.penalty, 1e-12)
            << row.what;
}

TEST(CandidateScoring, RelativeDifferenceTable)
{
    struct Row {
        double a, b, floor, expected;
    };
    // The gap is divided by the largest of |a|, |b| and the floor: 6 / 3 = 2 for opposite signs,
    // 0.01 / 0.025 = 0.4 where the floor wins. The floor also keeps 0 against 0 from dividing by
    // zero.
    const Row rows[] = {
        {50.0, 60.0, 120.0, 10.0 / 120.0}, // small centroids divide by the floor, not by 60
        {1000.0, 500.0, 120.0, 0.5},
        {-3.0, 3.0, 1.0, 2.0},
        {0.0, 0.0, 0.025, 0.0},
        {0.01, 0.02, 0.025, 0.4},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(RelativeDifference(row.a, row.b, row.floor), row.expected) << row.a << " " << row.b;
}

TEST(CandidateScoring, FeatureDistanceWeighsTenFeatures)
{
    // The record a keeps its defaults, so each difference is the value set in b. Apart from the
    // slope and the unused fundamental, every value is picked to give a term of 1, so the total of
    // 1.26 is the weights added up, the slope's counted one and a half times.
    AudioFeatures a;
    AudioFeatures b;
    b.spectralCentroidHz = 120.0;  // relative 1, weight 0.20
    b.rolloffHz = 250.0;           // relative 1, weight 0.15
    b.spectralFlatness = 1.0;      // 0.16
    b.harmonicity = 1.0;           // 0.14
    b.inharmonicity = 1.0;         // 0.13
    b.spectralSlope = -60.0;       // 5, capped at 1.5: 0.10 x 1.5
    b.transientStrength = 1.0;     // 0.09
    b.temporalCentroid = 1.0;      // 0.08
    b.voicedFraction = 1.0;        // 0.08
    b.rms = 0.025;                 // relative 1, weight 0.08
    b.fundamentalHz = 500.0;       // not a feature term
    EXPECT_NEAR(FeatureDistance(a, b), 0.20 + 0.15 + 0.16 + 0.14 + 0.13 + 0.15 + 0.09 + 0.08 + 0.08 + 0.08, 1e-12);
}

TEST(CandidateScoring, SeriesMapReferencePositionsOntoTheCandidate)
{
    struct Row {
        std::size_t referenceCount, candidateCount;
        std::vector<std::size_t> mapped;
    };
    // Position i goes to i x (candidates - 1) / (references - 1), rounded, so first meets first
    // and last meets last. Five onto two gives 0, 0.25, 0.5, 0.75 and 1 before rounding. A single
    // reference position would divide by zero there and maps to 0.
    const Row rows[] = {
        {2, 5, {0, 4}},
        {1, 7, {0}},
        {5, 2, {0, 0, 1, 1, 1}}, // 0.5 rounds away from zero
        {3, 3, {0, 1, 2}},
        {4, 10, {0, 3, 6, 9}},
    };
    for (const Row& row : rows)
        for (std::size_t i = 0; i < row.referenceCount; ++i)
            EXPECT_EQ(MapToCandidate(i, row.referenceCount, row.candidateCount), row.mapped[i])
                << row.referenceCount << " onto " << row.candidateCount << " at " << i;
}

TEST(CandidateScoring, EnvelopeDistanceTable)
{
    struct Row {
        std::vector<float> reference, candidate;
        double cap, expected;
    };
    // The result is the mean of the capped differences over the reference steps. In the fourth row
    // -1 meets -1 and -2 meets -2.5, so (0 + 0.5) / 2 = 0.25. One empty side costs 1.0, two empty
    // sides cost nothing.
    const Row rows[] = {
        {{}, {}, 2.0, 0.0},
        {{1.0f}, {}, 2.0, 1.0},
        {{}, {1.0f}, 2.0, 1.0},
        {{-1.0f, -2.0f}, {-1.0f, 0.0f, 0.0f, 0.0f, -2.5f}, 2.0, 0.25}, // ends meet ends
        {{-5.0f, -5.0f}, {0.0f}, 2.0, 2.0},                             // every step capped
        {{0.0f, 1.0f}, {0.5f}, 1.0, 0.5},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(EnvelopeDistance(row.reference, row.candidate, row.cap), row.expected);
}

TEST(CandidateScoring, HarmonicDistanceWeighsLowHarmonicsMost)
{
    const SpectrogramFrames reference = Frames(2, {0.0f, 0.0f});
    // Harmonic h weighs 1 / sqrt(h), and the sum is divided by the total weight of 1.707: a
    // difference of 1 costs 0.586 in the first harmonic and 0.414 in the second.
    const double w2 = 1.0 / std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(HarmonicDistance(reference, Frames(2, {-1.0f, 0.0f})), 1.0 / (1.0 + w2));
    EXPECT_DOUBLE_EQ(HarmonicDistance(reference, Frames(2, {0.0f, -1.0f})), w2 / (1.0 + w2));
    // Nothing to compare: no frames, other widths, or a claim of more values than held.
    EXPECT_EQ(HarmonicDistance(reference, SpectrogramFrames{0, 2, {}}), 0.0);
    EXPECT_EQ(HarmonicDistance(reference, Frames(1, {-1.0f, -1.0f})), 0.0);
    // Three frames of two need six values and only two are held, so reading by the stated counts
    // would run past the end of the vector.
    EXPECT_EQ(HarmonicDistance(reference, SpectrogramFrames{3, 2, {-1.0f, -1.0f}}), 0.0);
}

TEST(CandidateScoring, SpectralChangeWeighsReferenceRises)
{
    struct Row {
        const char* what;
        SpectrogramFrames reference, candidate;
        double expected;
    };
    // Steps between neighbouring frames are compared, and a difference counts 1.35 times where the
    // reference rises. Opposite steps are 1 - (-1) = 2 apart, hence 2.7; a single reference frame
    // has no step and gives 0.
    const Row rows[] = {
        {"a rise the candidate lacks", Frames(1, {-1.0f, 0.0f}), Frames(1, {-1.0f, -1.0f}), 1.35},
        {"a fall the candidate lacks", Frames(1, {0.0f, -1.0f}), Frames(1, {0.0f, 0.0f}), 1.0},
        {"opposite steps", Frames(1, {-1.0f, 0.0f}), Frames(1, {0.0f, -1.0f}), 2.7},
        // Two reference frames compare with the candidate's first step, whatever its length.
        {"two frames against three", Frames(1, {-1.0f, 0.0f}), Frames(1, {-1.0f, 0.0f, -1.0f}), 0.0},
        {"one reference frame", Frames(1, {0.0f}), Frames(1, {0.0f, -1.0f}), 0.0},
        {"different widths", Frames(1, {-1.0f, 0.0f}), Frames(2, {0.0f, 0.0f, -1.0f, -1.0f}), 0.0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(SpectralChangeDistance(row.reference, row.candidate), row.expected) << row.what;
}

TEST(CandidateScoring, NoComparableBandsCountAsFullDistance)
{
    ScoringAnalysis reference = AnalyzeForScoring(Tone(220.0, 0.4, 12000), kRate, {});
    reference.bandSpectrograms.clear();
    // A band distance of 0 would look like a perfect match, so having no bands to compare gives
    // 1.0 instead, which adds 2.35 to the loss at that term's weight.
    const ScoreTerms t = ScoreCandidate(reference, Tone(220.0, 0.4, 12000), {});
    EXPECT_EQ(t.bandSpectrumDistance, 1.0);
    EXPECT_EQ(t.spectralChangeDistance, 0.0);
}

TEST(CandidateScoring, AStopRequestEndsTheScore)
{
    const auto tone = Tone(220.0, 0.4, 12000);
    const ScoringAnalysis reference = AnalyzeForScoring(tone, kRate, {});
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(ScoreCandidate(reference, tone, source.get_token()), OperationCancelled);
}
