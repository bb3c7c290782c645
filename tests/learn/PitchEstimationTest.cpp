/*
 * Feeds the pitch estimators signals whose pitch is known and checks the frequency and confidence
 * they report. The tests go from fusing two finished estimates, through a single segment and a
 * track of several segments, to the harmonic sum over a spectrum. Across them, a frequency of 0
 * stands for no pitch found. Frequencies are mostly compared in cents, so that a tolerance means
 * the same musical distance at 55 Hz as at 2000 Hz.
 */
#include "learn/PitchEstimation.h"

#include "tests/learn/SignalFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;

namespace {

constexpr double kRate = 48000.0;

double CentsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

} // namespace

TEST(PitchEstimation, FusionBlendsAgreesOverridesOrDefersByConfidence)
{
    // A blend moves by the spectral confidence, capped at 0.75, and adds 0.07 times that
    // confidence: 200 + 0.5 x 2 = 201 with 0.8 + 0.035 = 0.835. When a weak time-domain pitch
    // gives way, the result has the larger of its confidence and 0.85 times the spectral one: 0.85
    // x 0.5 = 0.425 beats 0.3 but not 0.44. An octave away, a lead of 0.1 is not enough and a lead
    // of 0.2 is.
    struct Row {
        const char* name;
        PitchEstimate timeDomain, spectral, fused;
    } rows[] = {
        {"no spectral pitch keeps the time-domain one", {200, 0.8}, {20, 0.9}, {200, 0.8}},
        {"close estimates are blended by the spectral confidence", {200, 0.8}, {202, 0.5}, {201, 0.835}},
        {"the blend weight is at most 0.75", {200, 0.8}, {210, 0.9}, {207.5, 0.863}},
        {"an octave away, a not clearly better spectrum is ignored", {200, 0.8}, {400, 0.9}, {200, 0.8}},
        {"an octave away, a clearly better spectrum wins", {200, 0.5}, {400, 0.7}, {400, 0.59}},
        {"a weak time-domain pitch gives way", {200, 0.3}, {300, 0.5}, {300, 0.425}},
        {"a weak pitch keeps its own higher confidence", {200, 0.44}, {300, 0.5}, {300, 0.44}},
        {"no time-domain pitch gives way", {0, 0.6}, {300, 0.5}, {300, 0.6}},
        {"a confidence of 0.45 counts as confident", {200, 0.45}, {400, 0.5}, {200, 0.45}},
    };
    for (const Row& row : rows) {
        const PitchEstimate fused = FusePitch(row.timeDomain, row.spectral);
        EXPECT_NEAR(fused.frequencyHz, row.fused.frequencyHz, 1e-9) << row.name;
        EXPECT_NEAR(fused.confidence, row.fused.confidence, 1e-9) << row.name;
    }
}

TEST(PitchEstimation, SegmentPitchFollowsTheAutocorrelationPeak)
{
    // The rows with 512 and 511 samples sit on either side of the shortest accepted segment. In
    // the last row the rate of 100 Hz is what rules out a pitch.
    struct Row {
        double hz;
        std::size_t samples;
        double rateHz;
        bool found;
    } rows[] = {
        {55.0, 4096, kRate, true},   {110.0, 4096, kRate, true},  {440.0, 4096, kRate, true},
        {1000.0, 512, kRate, true},  {2000.0, 4096, kRate, true}, {440.0, 4096, 8000.0, true},
        {440.0, 2048, 384000.0, true}, {440.0, 511, kRate, false}, {440.0, 4096, 100.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.hz << " Hz, " << row.samples << " samples at " << row.rateHz);
        const PitchEstimate estimate = EstimateSegmentPitch(Sine(row.hz, 0.5, row.samples, row.rateHz), row.rateHz, {});
        if (row.found) {
            EXPECT_LT(std::abs(CentsBetween(estimate.frequencyHz, row.hz)), 10.0);
            EXPECT_GT(estimate.confidence, 0.9);
        } else {
            EXPECT_EQ(estimate.frequencyHz, 0.0);
            EXPECT_EQ(estimate.confidence, 0.0);
        }
    }
    const PitchEstimate silent = EstimateSegmentPitch(std::vector<float>(4096, 0.0f), kRate, {});
    EXPECT_EQ(silent.frequencyHz, 0.0);
    EXPECT_EQ(silent.confidence, 0.0);
}

TEST(PitchEstimation, TrackTakesTheUpperMedianOfItsVoicedSegments)
{
    // Three regions; the start, middle and end segments of 4096 samples each lie in one.
    const auto regions = [](double first, double second, double third) {
        // The regions add up to 48000 samples. A centred segment of 4096 spans samples 21952 to
        // 26047, well inside the second region of 16000 to 31999, so no segment mixes two pitches.
        // A frequency of 0 makes a silent region.
        std::vector<float> out;
        for (double hz : {first, second, third}) {
            const std::vector<float> part = hz > 0 ? Sine(hz, 0.5, 16000, kRate) : std::vector<float>(16000, 0.0f);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // The root mean square distance from the median in cents, on a decay of 45 cents. For 400 and
    // 440 Hz around 440 the distances are about 165 and 0, giving 116.7 and a stability near
    // 0.075.
    const auto stabilityOf = [](std::vector<double> hz, double median) {
        double squares = 0;
        for (double f : hz)
            squares += CentsBetween(f, median) * CentsBetween(f, median);
        return std::exp(-std::sqrt(squares / double(hz.size())) / 45.0);
    };
    // With two voiced segments the upper median is the higher pitch, 440 and not 400. The silent
    // segment lowers the voiced fraction to 2/3 but takes no part in the stability.
    struct Row {
        const char* name;
        std::vector<float> samples;
        double fundamentalHz, stability, voicedFraction;
    } rows[] = {
        {"one steady tone", regions(440, 440, 440), 440, 1.0, 1.0},
        {"three pitches", regions(480, 400, 440), 440, stabilityOf({400, 440, 480}, 440), 1.0},
        {"two voiced segments", regions(400, 0, 440), 440, stabilityOf({400, 440}, 440), 2.0 / 3},
        {"nothing voiced", regions(0, 0, 0), 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PitchTrack track = TrackPitch(row.samples, kRate, {});
        if (row.fundamentalHz > 0) {
            EXPECT_LT(std::abs(CentsBetween(track.fundamentalHz, row.fundamentalHz)), 5.0);
        } else {
            EXPECT_EQ(track.fundamentalHz, 0.0);
        }
        EXPECT_NEAR(track.stability, row.stability, 0.01);
        EXPECT_NEAR(track.voicedFraction, row.voicedFraction, 1e-12);
    }
}

TEST(PitchEstimation, HarmonicSumFindsTheFundamentalOfALineSpectrum)
{
    constexpr std::size_t kSize = 8192;
    const double binHz = kRate / kSize;
    std::vector<double> spectrum(kSize / 2 + 1, 0.0);
    // A bin is about 5.86 Hz wide, so the lines land slightly off the true harmonics: 220 Hz is at
    // 37.5 bins and goes to bin 38.
    for (int k = 1; k <= 10; ++k)
        spectrum[static_cast<std::size_t>(std::lround(k * 220.0 / binHz))] = 1.0 / k;
    const PitchEstimate estimate = EstimatePitch(spectrum, kRate, kSize, {});
    EXPECT_LT(std::abs(CentsBetween(estimate.frequencyHz, 220.0)), 13.0); // the grid is a quarter semitone
    EXPECT_GT(estimate.confidence, 0.0);
    EXPECT_LE(estimate.confidence, 1.0);

    // A confident prior adds at most 0.08 x its confidence near itself.
    const PitchEstimate pulled = EstimatePitch(spectrum, kRate, kSize, {220.0, 1.0, 1.0, 1.0});
    // The prior sits on the pitch already found, so it may raise the confidence but must not move
    // the frequency.
    EXPECT_EQ(pulled.frequencyHz, estimate.frequencyHz);
    EXPECT_GT(pulled.confidence, estimate.confidence);
    EXPECT_LE(pulled.confidence, estimate.confidence + 0.08);

    struct Degenerate {
        const char* name;
        std::size_t bins, transformSize;
        double rateHz;
    } none[] = {{"three bins", 3, 4, kRate}, {"no transform size", 4097, 0, kRate}, {"rate too low for 35 Hz", 4097, kSize, 150.0}};
    // The spectra are filled with ones, so the zero result comes from the sizes or the rate and
    // not from silence. Silence with valid sizes is checked last.
    for (const Degenerate& row : none) {
        const PitchEstimate e = EstimatePitch(std::vector<double>(row.bins, 1.0), row.rateHz, row.transformSize, {});
        EXPECT_EQ(e.frequencyHz, 0.0) << row.name;
        EXPECT_EQ(e.confidence, 0.0) << row.name;
    }
    EXPECT_EQ(EstimatePitch(std::vector<double>(4097, 0.0), kRate, kSize, {}).frequencyHz, 0.0);
}
