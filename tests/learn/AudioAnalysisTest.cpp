/*
 * Checks the features AnalyzeAudio measures on signals whose values can be worked out by hand,
 * such as sines, harmonic sums, silence and a ramp. MeasureAttack and TrackPitch are also called
 * directly, which separates what the time-domain tracker finds from the fundamental in the full
 * record. Helpers view AudioFeatures as an array of doubles, so that whole records can be checked
 * by index. The last tests check that a stop request ends the work with an OperationCancelled
 * exception.
 */
#include "learn/AudioAnalysis.h"
#include "learn/PitchEstimation.h"

#include "io/core/OperationCancelled.h"
#include "tests/learn/SignalFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;

namespace {

constexpr double kRate = 48000.0;

// Positive when hz is above the reference; an octave is 1200. At 1000 Hz the 10 cents the tests
// allow are about 5.8 Hz, and an hz of 0 gives minus infinity, which fails that check.
double CentsBetween(double hz, double referenceHz) { return 1200.0 * std::log2(hz / referenceHz); }

// Indexing from the first field holds only while the record is made of doubles alone and
// durationSeconds stays first. Adding or moving fields shifts the numbers used in IsSpectralField.
const double* Fields(const AudioFeatures& f) { return &f.durationSeconds; }
constexpr int kFieldCount = sizeof(AudioFeatures) / sizeof(double);

// The fields that come from the spectral frames: centroid to peak count, harmonicity to transients.
bool IsSpectralField(int index) { return (index >= 6 && index <= 11) || (index >= 16 && index <= 19); }

void ExpectAllFinite(const AudioFeatures& f)
{
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_TRUE(std::isfinite(Fields(f)[i])) << "field " << i;
}

} // namespace

TEST(AudioAnalysis, DescribesASineAsItsOwnTone)
{
    const AudioFeatures f = AnalyzeAudio(Sine(1000.0, 0.5, 48000, kRate), kRate, {});
    EXPECT_DOUBLE_EQ(f.durationSeconds, 1.0);
    EXPECT_NEAR(f.rms, 0.5 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(f.peak, 0.5, 1e-6);
    EXPECT_NEAR(f.crestFactor, std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(f.zeroCrossingRate, 2000.0 / 48000.0, 2e-4);
    EXPECT_NEAR(f.temporalCentroid, 0.5, 1e-3);
    EXPECT_LT(std::abs(CentsBetween(f.fundamentalHz, 1000.0)), 10.0);
    EXPECT_GT(f.pitchConfidence, 0.9);
    EXPECT_EQ(f.voicedFraction, 1.0);
    EXPECT_NEAR(f.pitchStability, 1.0, 1e-3);
    // One spectral line: centroid and roll-off at the tone, no noise, one peak, no detuning.
    EXPECT_NEAR(f.spectralCentroidHz, 1000.0, 10.0);
    EXPECT_NEAR(f.rolloffHz, 1000.0, 10.0);
    EXPECT_LT(f.spectralFlatness, 1e-3);
    EXPECT_EQ(f.peakCount, 1.0);
    EXPECT_GT(f.harmonicity, 0.5);
    EXPECT_LT(f.inharmonicity, 0.05);
    EXPECT_LT(f.spectralFlux, 1e-3);
    ExpectAllFinite(f);
}

TEST(AudioAnalysis, FindsTheFundamentalOfAHarmonicTone)
{
    std::vector<float> tone(48000, 0.0f);
    for (int k = 1; k <= 8; ++k) {
        const std::vector<float> partial = Sine(220.0 * k, 0.5 / k, tone.size(), kRate);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] += partial[i];
    }
    const AudioFeatures f = AnalyzeAudio(tone, kRate, {});
    EXPECT_LT(std::abs(CentsBetween(f.fundamentalHz, 220.0)), 10.0);
    EXPECT_GT(f.pitchConfidence, 0.9);
    EXPECT_EQ(f.peakCount, 8.0);
    EXPECT_LT(f.spectralSlope, 0.0); // partials fall by 1/k
}

TEST(AudioAnalysis, ShortInputsGetOnlyTheFieldsTheirLengthAllows)
{
    // The lengths sit on both sides of two limits: 256 samples for the spectral fields and 512 for
    // the time-domain tracker. At 511 samples a fundamental is still reported although the tracker
    // alone finds nothing.
    struct Row {
        std::size_t samples;
        bool spectral; // fields from the spectral frames are set
        bool pitch;    // a fundamental is found
    } rows[] = {
        {1, false, false}, {200, false, false}, {255, false, false}, {256, true, true}, {511, true, true}, {512, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.samples);
        const AudioFeatures f = AnalyzeAudio(Sine(1000.0, 0.5, row.samples, kRate, 5), kRate, {});
        EXPECT_EQ(f.durationSeconds, double(row.samples) / kRate);
        EXPECT_GT(f.peak, 0.0);
        for (int i = 0; i < kFieldCount; ++i) {
            if (IsSpectralField(i) && !row.spectral) {
                EXPECT_EQ(Fields(f)[i], 0.0) << "field " << i;
            }
        }
        if (row.spectral) {
            EXPECT_GT(f.transientStrength, 0.0);
        }
        EXPECT_EQ(f.fundamentalHz > 0.0, row.pitch);
        ExpectAllFinite(f);
    }
    // Below 512 samples the time-domain tracker finds nothing; from 512 on it does.
    EXPECT_EQ(TrackPitch(Sine(1000.0, 0.5, 511, kRate), kRate, {}).voicedFraction, 0.0);
    EXPECT_EQ(TrackPitch(Sine(1000.0, 0.5, 512, kRate), kRate, {}).voicedFraction, 1.0);
}

TEST(AudioAnalysis, NoInputOrNoRateGivesTheZeroRecord)
{
    const std::vector<float> tone = Sine(440.0, 0.5, 4096, kRate);
    const AudioFeatures zero{};
    const struct {
        std::span<const float> samples;
        double rateHz;
    } rows[] = {{{}, kRate}, {tone, 1.0}, {tone, 0.0}, {tone, -kRate}, {tone, std::numeric_limits<double>::quiet_NaN()},
                {tone, std::numeric_limits<double>::infinity()}};
    // memcmp asks for identical bytes, so even a negative zero in a field would fail. The cast
    // binds the returned record to a const reference, so that its address can be taken.
    for (const auto& row : rows)
        EXPECT_EQ(std::memcmp(&zero, &static_cast<const AudioFeatures&>(AnalyzeAudio(row.samples, row.rateHz, {})), sizeof zero), 0)
            << row.samples.size() << " samples at " << row.rateHz;
}

TEST(AudioAnalysis, WhiteNoiseIsFlatAndUnvoicedButTakesTheSpectralPitch)
{
    const std::vector<float> noise = WhiteNoise(48000, 11);
    const AudioFeatures f = AnalyzeAudio(noise, kRate, {});
    EXPECT_GT(f.spectralFlatness, 0.9);
    EXPECT_EQ(f.voicedFraction, 0.0);
    EXPECT_EQ(f.pitchStability, 0.0);
    // No frame counts as voiced, yet a fundamental is reported; its confidence may not be lower
    // than the tracker's own.
    EXPECT_GT(f.fundamentalHz, 20.0);
    const PitchTrack track = TrackPitch(noise, kRate, {});
    EXPECT_LT(track.confidence, 0.45);
    EXPECT_GE(f.pitchConfidence, track.confidence);
    EXPECT_NEAR(f.zeroCrossingRate, 0.5, 0.02);
    ExpectAllFinite(f);
}

TEST(AudioAnalysis, SilenceStaysFinite)
{
    const AudioFeatures f = AnalyzeAudio(std::vector<float>(48000, 0.0f), kRate, {});
    EXPECT_EQ(f.peak, 0.0);
    EXPECT_EQ(f.rms, 0.0);
    EXPECT_EQ(f.attackSeconds, 0.0);
    // Peak over rms is 0 / 0 for silence, which would be NaN if it were passed on.
    EXPECT_EQ(f.crestFactor, 0.0);
    EXPECT_EQ(f.temporalCentroid, 0.0);
    EXPECT_EQ(f.fundamentalHz, 0.0);
    EXPECT_EQ(f.harmonicity, 0.0);
    ExpectAllFinite(f);
}

TEST(AudioAnalysis, APeakOnTheFirstSampleIsAnInstantAttack)
{
    std::vector<float> hit(2048);
    // Decay and cosine both start at 1, so sample 0 is the largest and there is no rise to time.
    for (std::size_t i = 0; i < hit.size(); ++i)
        hit[i] = static_cast<float>(std::exp(-double(i) / 200.0) * std::cos(0.3 * double(i)));
    const AudioFeatures f = AnalyzeAudio(hit, kRate, {});
    EXPECT_EQ(f.attackSeconds, 0.0);
    EXPECT_GE(f.transientStrength, 0.42);
}

TEST(AudioAnalysis, AttackRunsFromTenToNinetyPercentOfThePeak)
{
    std::vector<float> ramp(1000, 1.0f);
    for (std::size_t i = 0; i < 128; ++i)
        ramp[i] = static_cast<float>(i) / 128.0f; // exact steps; 10 % is first reached at 13, 90 % at 116
    // Both thresholds are taken from the peak passed in, not from one measured in the samples. On
    // the ramp they fall at 0.1 x 128 = 12.8 and 0.9 x 128 = 115.2, rounded up to whole samples,
    // which gives 0.103 s.
    EXPECT_DOUBLE_EQ(MeasureAttack(ramp, 1000.0, 1.0, {}), (116.0 - 13.0) / 1000.0);
    EXPECT_EQ(MeasureAttack(ramp, 1000.0, 0.0, {}), 0.0);
    // With a peak of 5 the 10 % level of 0.5 is met at sample 64, but the 90 % level of 4.5 never
    // is, so there is no interval to report.
    EXPECT_EQ(MeasureAttack(ramp, 1000.0, 5.0, {}), 0.0); // a peak the samples never reach
}

TEST(AudioAnalysis, AStopRequestedBeforeTheCallThrows)
{
    std::stop_source source;
    source.request_stop();
    const std::stop_token stop = source.get_token();
    const std::vector<float> tone = Sine(440.0, 0.5, 8192, kRate);
    // The empty input matters: without a stop it gives the zero record, so a throw means the token
    // is tested before that result is returned.
    const std::function<void()> calls[] = {
        [&] { AnalyzeAudio(tone, kRate, stop); },
        [&] { AnalyzeAudio({}, kRate, stop); },
        [&] { MeasureAttack(tone, kRate, 0.5, stop); },
        [&] { TrackPitch(tone, kRate, stop); },
        [&] { EstimateSegmentPitch(std::span(tone).first(4096), kRate, stop); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_THROW(calls[i](), OperationCancelled) << "call " << i;
}

TEST(AudioAnalysis, AStopRequestedDuringTheAnalysisThrows)
{
    // Requested from another thread while the analysis runs: every loop tests the token.
    const std::vector<float> noise = WhiteNoise(192000, 3);
    std::stop_source source;
    std::jthread requester([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        source.request_stop();
    });
    // One analysis may end before the request arrives, so it is repeated; a request that falls
    // between two calls is met by the next. The exception is the only way out of the loop.
    EXPECT_THROW(
        {
            for (;;)
                AnalyzeAudio(noise, kRate, source.get_token());
        },
        OperationCancelled);
}
