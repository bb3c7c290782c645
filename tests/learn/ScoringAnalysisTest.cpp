/*
 * Checks the views of a sound that scoring compares: loudness and onset envelopes, band
 * spectrograms at three resolutions and a harmonic spectrogram. Some tests run the full analysis,
 * which fills all the views at once, and others call the function behind one view with inputs
 * whose result can be worked out by hand. Spectrogram values are relative to the loudest value of
 * their frame, which is 0, and reach down to -1, which stands for 72 dB below it.
 */
#include "learn/ScoringAnalysis.h"

#include "io/core/OperationCancelled.h"
#include "tests/learn/SignalFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;

namespace {

constexpr double kRate = 48000.0;

// The largest value of each frame is 0 and every value lies in -1..0.
void ExpectFramesNormalised(const SpectrogramFrames& s)
{
    // The row arithmetic below relies on this size, so a mismatch ends the helper, though not the
    // test that called it. Frames need at least one value, since the largest and smallest are
    // dereferenced.
    ASSERT_EQ(s.values.size(), s.frameCount * s.valuesPerFrame);
    for (std::uint64_t f = 0; f < s.frameCount; ++f) {
        const auto row = s.values.begin() + static_cast<std::ptrdiff_t>(f * s.valuesPerFrame);
        const auto end = row + static_cast<std::ptrdiff_t>(s.valuesPerFrame);
        EXPECT_EQ(*std::max_element(row, end), 0.0f) << "frame " << f;
        EXPECT_GE(*std::min_element(row, end), -1.0f) << "frame " << f;
    }
}

} // namespace

TEST(ScoringAnalysis, FrameCountsFollowTheHopsOfEachView)
{
    struct Row {
        double seconds;
        std::size_t loudnessValues;
        std::uint64_t bandFrames[3];
        std::uint64_t harmonicFrames;
    };
    // A quarter second is 12000 samples, or 50 loudness steps of 240. The frame counts fit
    // transforms of 256, 1024 and 4096 points that advance by a quarter of their size: (12000 -
    // 256) / 64 = 183.5, cut to 183, plus the first frame makes 184. The harmonic view fits 2048
    // points in the same way: 9952 / 512 gives 19, plus 1 is 20.
    const Row rows[] = {
        {0.25, 50, {184, 43, 8}, 20},
        {1.75, 350, {1309, 325, 79}, 161},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        const auto samples = Sine(220.0, 0.5, static_cast<std::size_t>(row.seconds * kRate), kRate);
        const ScoringAnalysis a = AnalyzeForScoring(samples, kRate, {});
        EXPECT_EQ(a.sampleRate, kRate);
        EXPECT_EQ(a.loudnessEnvelope.size(), row.loudnessValues);
        EXPECT_EQ(a.onsetEnvelope.size(), row.loudnessValues);
        ASSERT_EQ(a.bandSpectrograms.size(), 3u);
        const std::uint64_t bands[] = {48, 64, 72};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(a.bandSpectrograms[r].frameCount, row.bandFrames[r]) << "resolution " << r;
            EXPECT_EQ(a.bandSpectrograms[r].valuesPerFrame, bands[r]);
            ExpectFramesNormalised(a.bandSpectrograms[r]);
        }
        EXPECT_EQ(a.harmonicSpectrogram.frameCount, row.harmonicFrames);
        EXPECT_EQ(a.harmonicSpectrogram.valuesPerFrame, 24u);
        ExpectFramesNormalised(a.harmonicSpectrogram);
        EXPECT_NEAR(a.features.fundamentalHz, 220.0, 2.0);
    }
}

TEST(ScoringAnalysis, SilenceHasFlatViewsAndNoHarmonics)
{
    const std::vector<float> silence(6000, 0.0f);
    const ScoringAnalysis a = AnalyzeForScoring(silence, kRate, {});
    ASSERT_EQ(a.loudnessEnvelope.size(), 25u);
    // The level gets 1e-5 added before the logarithm, so silence gives -5 rather than minus
    // infinity.
    for (float v : a.loudnessEnvelope)
        EXPECT_EQ(v, static_cast<float>(std::log10(1e-5)));
    for (float v : a.onsetEnvelope)
        EXPECT_EQ(v, 0.0f);
    // In a silent frame all bands are equally loud, so each of them equals the frame's maximum and
    // reads 0, not -1.
    for (const SpectrogramFrames& s : a.bandSpectrograms)
        for (float v : s.values)
            EXPECT_EQ(v, 0.0f);
    // Harmonics need a pitch to be placed at, and silence has none. The width of 24 is reported
    // even though there are no frames.
    EXPECT_EQ(a.harmonicSpectrogram.frameCount, 0u);
    EXPECT_EQ(a.harmonicSpectrogram.valuesPerFrame, 24u);
    EXPECT_TRUE(a.harmonicSpectrogram.values.empty());
}

TEST(ScoringAnalysis, LoudnessIsTheLogOfEachFramesLevel)
{
    // A steady sine has rms amplitude / sqrt(2) in every full 20 ms frame; the last frames are
    // shorter but still whole periods of 200 Hz at 5 ms steps.
    const auto tone = Sine(200.0, 0.4, 4800, kRate);
    // A period of 200 Hz is 240 samples, exactly one step, and a full frame of 960 holds four. The
    // expected value is log10(0.28285), about -0.548.
    const std::vector<float> e = LoudnessEnvelope(tone, kRate, {});
    ASSERT_EQ(e.size(), 20u);
    for (float v : e)
        EXPECT_NEAR(v, std::log10(0.4 / std::sqrt(2.0) + 1e-5), 1e-3);
    // An odd length still gets its last partial hop: ceil(241 / 240) values.
    EXPECT_EQ(LoudnessEnvelope(std::vector<float>(241, 0.1f), kRate, {}).size(), 2u);
    EXPECT_TRUE(LoudnessEnvelope({}, kRate, {}).empty());
}

TEST(ScoringAnalysis, OnsetsAreRisesScaledToTheLargest)
{
    struct Row {
        std::vector<float> envelope;
        std::vector<float> onsets;
    };
    // The third row rises by 1, falls, then rises by 1.5. Falls count as 0 and the rest is divided
    // by 1.5, giving 0.667, 0 and 1. The first value has no predecessor and stays 0.
    const Row rows[] = {
        {{}, {}},
        {{-3.0f}, {0.0f}},
        {{-5.0f, -4.0f, -4.5f, -3.0f}, {0.0f, 1.0f / 1.5f, 0.0f, 1.0f}},
        {{-2.0f, -2.0f, -3.0f}, {0.0f, 0.0f, 0.0f}}, // no rise: divided by the floor 1e-6
    };
    for (const Row& row : rows) {
        const std::vector<float> out = OnsetEnvelope(row.envelope);
        ASSERT_EQ(out.size(), row.onsets.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], row.onsets[i]) << "value " << i;
    }
}

TEST(ScoringAnalysis, BandsPlaceATonePerTheLogScale)
{
    // 1 kHz lies in band trunc((ln 1000 - ln 28) / (ln 23520 - ln 28) x B).
    const auto tone = Sine(1000.0, 0.5, 9600, kRate);
    for (std::size_t bands : {48u, 64u, 72u}) {
        const SpectrogramFrames s = BandFrames(tone, kRate, 1024, bands, {});
        // The position on the log scale is about 0.531, which gives band 25 of 48, 33 of 64 and 38
        // of 72. With 64 bands the product is 33.985, so rounding instead of truncating would name
        // the wrong band.
        const auto expected = static_cast<std::size_t>(
            (std::log(1000.0) - std::log(28.0)) / (std::log(0.49 * kRate) - std::log(28.0)) * double(bands));
        for (std::uint64_t f = 0; f < s.frameCount; ++f)
            EXPECT_EQ(s.values[f * bands + expected], 0.0f) << bands << " bands, frame " << f;
    }
}

TEST(ScoringAnalysis, ShortInputsGetOneZeroPaddedFrame)
{
    const auto shortTone = Sine(440.0, 0.5, 3000, kRate);
    std::vector<float> padded = shortTone;
    // Padding by hand to the transform size has to give identical values, not merely close ones.
    padded.resize(4096, 0.0f);
    const SpectrogramFrames fromShort = BandFrames(shortTone, kRate, 4096, 72, {});
    const SpectrogramFrames fromPadded = BandFrames(padded, kRate, 4096, 72, {});
    EXPECT_EQ(fromShort.frameCount, 1u);
    EXPECT_EQ(fromShort.values, fromPadded.values);
}

TEST(ScoringAnalysis, EmptyOrUnusableInputsGiveEmptySpectrograms)
{
    const auto tone = Sine(440.0, 0.5, 4800, kRate);
    struct Row {
        const char* what;
        SpectrogramFrames frames;
        std::uint64_t valuesPerFrame;
    };
    // The requested width is reported even when no frame is made, so a reader can rely on it
    // without looking at the values. The pitch of 20 Hz shows that a low but positive pitch is
    // treated like none.
    const Row rows[] = {
        {"no samples", BandFrames({}, kRate, 256, 48, {}), 48},
        {"transform below 16", BandFrames(tone, kRate, 8, 48, {}), 48},
        {"no bands", BandFrames(tone, kRate, 256, 0, {}), 0},
        {"no pitch", HarmonicFrames(tone, kRate, 0.0, 2048, 24, {}), 24},
        {"pitch of 20 Hz", HarmonicFrames(tone, kRate, 20.0, 2048, 24, {}), 24},
        {"transform below 64", HarmonicFrames(tone, kRate, 440.0, 32, 24, {}), 24},
        {"no harmonics", HarmonicFrames(tone, kRate, 440.0, 2048, 0, {}), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.frames.frameCount, 0u) << row.what;
        EXPECT_EQ(row.frames.valuesPerFrame, row.valuesPerFrame) << row.what;
        EXPECT_TRUE(row.frames.values.empty()) << row.what;
    }
}

TEST(ScoringAnalysis, HarmonicLevelsFollowTheSpectrum)
{
    // Harmonics 1..4 at amplitudes 1, 1/2, 1/4, 1/8: -6 dB per step of 72 dB.
    std::vector<float> tone(9600, 0.0f);
    // 375 Hz is exactly 16 bins of 23.4375 Hz, so every partial is centred on a bin and its peak
    // is proportional to its amplitude. The fourth is three halvings below the first: -18.06 dB /
    // 72 = -0.251.
    for (int h = 1; h <= 4; ++h) {
        const auto partial = Sine(375.0 * h, 0.4 / std::pow(2.0, h - 1), tone.size(), kRate);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] += partial[i];
    }
    const SpectrogramFrames s = HarmonicFrames(tone, kRate, 375.0, 2048, 6, {});
    ASSERT_GT(s.frameCount, 0u);
    for (std::uint64_t f = 0; f < s.frameCount; ++f) {
        for (int h = 0; h < 4; ++h)
            EXPECT_NEAR(s.values[f * 6 + h], -6.0206 * h / 72.0, 1e-3) << "frame " << f << " harmonic " << h + 1;
        // -0.5 is 36 dB below the fundamental, which leaves room for what the window leaks from
        // the fourth harmonic.
        EXPECT_LT(s.values[f * 6 + 4], -0.5f); // nothing at harmonics 5 and 6
    }
}

TEST(ScoringAnalysis, HarmonicSearchStartsAtBinOne)
{
    // At 48 kHz and 2048 points a bin is 23.4375 Hz. A fundamental of 25 Hz centres harmonic 1
    // on bin 1, which searches bins 1..3; harmonic 2 (bin 2) searches 1..4. A tone on bin 4 is
    // therefore seen by harmonic 2 at its peak and by harmonic 1 only through the Hann
    // window's neighbouring bin, half its height (-6 dB).
    const auto tone = Sine(4 * 23.4375, 0.5, 8192, kRate);
    // 25 / 23.4375 is 1.07 and 50 / 23.4375 is 2.13, hence the centres at bins 1 and 2. Harmonic 1
    // should then read about -0.084.
    const SpectrogramFrames s = HarmonicFrames(tone, kRate, 25.0, 2048, 2, {});
    ASSERT_GT(s.frameCount, 0u);
    EXPECT_NEAR(s.values[0], -6.0206 / 72.0, 2e-3);
    EXPECT_EQ(s.values[1], 0.0f);
}

TEST(ScoringAnalysis, HarmonicsAboveTheBandEdgeHaveNoLevel)
{
    // At 8 kHz harmonics of 1500 Hz from the third (4500 Hz > 0.49 x 8000) are cut off.
    const auto tone = Sine(1500.0, 0.5, 8000, 8000.0);
    // The band edge is at 3920 Hz. Harmonic 2, at 3000 Hz, is still inside it, while the third and
    // fourth get the lowest value and keep their places in the frame.
    const SpectrogramFrames s = HarmonicFrames(tone, 8000.0, 1500.0, 2048, 4, {});
    ASSERT_GT(s.frameCount, 0u);
    EXPECT_EQ(s.values[0], 0.0f);
    EXPECT_EQ(s.values[2], -1.0f);
    EXPECT_EQ(s.values[3], -1.0f);
}

TEST(ScoringAnalysis, AWorkspaceGivesTheSameAnalysisAfterOtherInputs)
{
    const auto tone = Sine(330.0, 0.3, 20000, kRate);
    const auto noise = WhiteNoise(30000, 7);
    const ScoringAnalysis fresh = AnalyzeForScoring(tone, kRate, {});

    AnalysisWorkspace workspace;
    ScoringAnalysis reused;
    // The noise goes first because it is longer: 30000 samples fill 125 loudness values where the
    // tone needs 84. Values left over in the workspace or in the reused result would then show up
    // as a wrong size or content. The fresh analysis shares neither of them, so it serves as the
    // reference.
    AnalyzeForScoringInto(noise, kRate, {}, workspace, reused);
    AnalyzeForScoringInto(tone, kRate, {}, workspace, reused);
    EXPECT_EQ(reused.loudnessEnvelope, fresh.loudnessEnvelope);
    EXPECT_EQ(reused.onsetEnvelope, fresh.onsetEnvelope);
    ASSERT_EQ(reused.bandSpectrograms.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(reused.bandSpectrograms[r].frameCount, fresh.bandSpectrograms[r].frameCount);
        EXPECT_EQ(reused.bandSpectrograms[r].values, fresh.bandSpectrograms[r].values);
    }
    EXPECT_EQ(reused.harmonicSpectrogram.values, fresh.harmonicSpectrogram.values);
    EXPECT_EQ(reused.features.fundamentalHz, fresh.features.fundamentalHz);
}

TEST(ScoringAnalysis, AStopRequestEndsTheAnalysis)
{
    std::stop_source source;
    // The stop is requested before any call, so the outcome does not depend on timing. The inputs
    // are usable ones, which keeps the early returns for empty or unsuitable input out of play,
    // and each function is called on its own to show that it heeds the token itself.
    source.request_stop();
    const auto tone = Sine(330.0, 0.3, 4800, kRate);
    EXPECT_THROW(AnalyzeForScoring(tone, kRate, source.get_token()), OperationCancelled);
    EXPECT_THROW(LoudnessEnvelope(tone, kRate, source.get_token()), OperationCancelled);
    EXPECT_THROW(BandFrames(tone, kRate, 256, 48, source.get_token()), OperationCancelled);
    EXPECT_THROW(HarmonicFrames(tone, kRate, 330.0, 2048, 24, source.get_token()), OperationCancelled);
}
