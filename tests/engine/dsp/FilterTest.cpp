/*
 * Tests the state-variable filter alone, then the voice filter that crossfades between it and a
 * ladder. Most checks compare a filter with a second one that reaches the same state by another
 * route, so equality is often exact. Filters are prepared with a sample rate first, then given
 * parameters, then run sample by sample; changing the model or mode in between starts a fade.
 */
#include "engine/dsp/NoiseSource.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/dsp/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrune::dsp {
namespace {

constexpr auto kMultimode = FilterModel::Multimode;
constexpr auto kLadderModel = FilterModel::Ladder;

TEST(StateVariableFilter, SteadyStateGainAtDc) {
    StateVariableFilter svf;
    svf.Prepare(48000.0);
    svf.SetCoefficients(1000.0f, 0.3f);
    SvfOutputs y{};
    // Runs long enough for the step response to die out, leaving only the DC gains: low and notch
    // pass the input, high and band give zero.
    for (int i = 0; i < 20000; ++i) y = svf.Process(0.5f);
    EXPECT_NEAR(y.low, 0.5f, 1e-5f);
    EXPECT_NEAR(y.high, 0.0f, 1e-5f);
    EXPECT_NEAR(y.band, 0.0f, 1e-5f);
    EXPECT_NEAR(y.notch, 0.5f, 1e-5f);

    for (const unsigned output : {0u, 1u, 2u, 3u, 9u}) {
        // Processing advances the state, so both calls start from copies of the same settled
        // filter. Output 9 is out of range and falls back to low.
        StateVariableFilter a = svf, b = svf;
        const SvfOutputs all = a.Process(0.25f);
        const float expected = output == 1 ? all.band : output == 2 ? all.high : output == 3 ? all.notch : all.low;
        EXPECT_EQ(b.ProcessOutput(0.25f, output), expected) << output;
    }
}

TEST(StateVariableFilter, CutoffAndResonanceLimits) {
    // Builds a new filter for each call, so equal coefficients mean equal limits and not leftovers
    // from an earlier setting.
    auto coefficients = [](float cutoff, float resonance) {
        StateVariableFilter svf;
        svf.Prepare(48000.0);
        svf.SetCoefficients(cutoff, resonance);
        return svf.GetCoefficients();
    };
    EXPECT_EQ(coefficients(0.0f, 0.5f), coefficients(8.0f, 0.5f));
    // The cutoff ceiling follows the sample rate: 0.475 * 48000 = 22800 Hz.
    EXPECT_EQ(coefficients(30000.0f, 0.5f), coefficients(0.475f * 48000.0f, 0.5f));
    EXPECT_EQ(coefficients(1000.0f, 1.0f), coefficients(1000.0f, 0.995f));
    EXPECT_EQ(coefficients(1000.0f, -1.0f), coefficients(1000.0f, 0.0f));
    EXPECT_FLOAT_EQ(coefficients(1000.0f, 0.0f).k, 2.0f); // Q 0.5
    // A quarter of the sample rate gives tan(pi / 4), so g is 1 here.
    EXPECT_FLOAT_EQ(coefficients(12000.0f, 0.0f).g, std::tan(3.1415927f * 0.25f));
}

// Resetting to the response that SetParams asks for next means no crossfade starts, so tests begin
// with one response at full weight.
VoiceFilter MakeFilter(double rate, FilterModel model, FilterMode mode) {
    VoiceFilter f;
    f.Prepare(rate);
    f.Reset(model, mode);
    return f;
}

// The ladder ignores the mode. An unknown mode plays as low pass, and an unknown model as
// multimode.
TEST(VoiceFilter, ResponseOfModelAndMode) {
    EXPECT_EQ(ResponseOf(kLadderModel, FilterMode::HighPass), FilterResponse::Ladder);
    EXPECT_EQ(ResponseOf(kMultimode, static_cast<FilterMode>(4)), FilterResponse::LowPass);
    EXPECT_EQ(ResponseOf(kMultimode, FilterMode::Notch), FilterResponse::Notch);
    EXPECT_EQ(ResponseOf(static_cast<FilterModel>(7), FilterMode::BandPass), FilterResponse::BandPass);
}

TEST(VoiceFilter, LadderSmallSignalDcGainAndLimits) {
    VoiceFilter f = MakeFilter(96000.0, kLadderModel, FilterMode::LowPass);
    f.SetParams(2000.0f, 0.0f, 0.0f, kLadderModel, FilterMode::LowPass);
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i) y = f.Process(0.01f);
    EXPECT_NEAR(y, 0.01f, 0.0002f);
    EXPECT_EQ(f.Ladder().GetCoefficients().rawFeedback, 0.0f);
    EXPECT_EQ(f.Ladder().GetCoefficients().outputCompensation, 1.0f);

    auto ladder = [](float cutoff, float resonance) {
        VoiceFilter v = MakeFilter(48000.0, kLadderModel, FilterMode::LowPass);
        v.SetParams(cutoff, resonance, 0.3f, kLadderModel, FilterMode::LowPass);
        return v.Ladder().GetCoefficients();
    };
    // The ladder has tighter limits than the state-variable filter: cutoff up to 0.44 * 48000 =
    // 21120 Hz and resonance up to 0.985, where the raw feedback is about 4.13.
    EXPECT_EQ(ladder(0.0f, 0.5f), ladder(8.0f, 0.5f));
    EXPECT_EQ(ladder(40000.0f, 0.5f), ladder(0.44f * 48000.0f, 0.5f));
    EXPECT_EQ(ladder(1000.0f, 1.0f), ladder(1000.0f, 0.985f));
    EXPECT_FLOAT_EQ(ladder(1000.0f, 0.985f).rawFeedback, 4.2f * std::pow(0.985f, 1.16f));
}

TEST(VoiceFilter, HighPassRejectsDc) {
    VoiceFilter f = MakeFilter(48000.0, kMultimode, FilterMode::HighPass);
    f.SetParams(500.0f, 0.2f, 0.0f, kMultimode, FilterMode::HighPass);
    float y = 1.0f;
    for (int i = 0; i < 20000; ++i) y = f.Process(0.5f);
    EXPECT_NEAR(y, 0.0f, 1e-5f);
}

// Switching low pass -> ladder: a ladder that starts cleared at the switch is what the faded
// filter must play once exactly floor(0.005 * rate) samples have passed, and not a sample earlier.
TEST(VoiceFilter, TypeSwitchCrossfadesOverFiveMilliseconds) {
    // 0.005 * 44100 is 220.5, so the first rate shows that the length is rounded down to 220; the
    // second gives exactly 480.
    for (const double rate : {44100.0, 96000.0}) {
        const auto expectedLength = static_cast<std::uint32_t>(std::floor(0.005 * rate));
        VoiceFilter faded = MakeFilter(rate, kMultimode, FilterMode::LowPass);
        faded.SetParams(1500.0f, 0.4f, 0.2f, kMultimode, FilterMode::LowPass);
        NoiseSource noise;
        noise.Seed(7);
        // Charges the low pass before the switch, so its fading share is audible in the output and
        // differs from a plain ladder.
        for (int i = 0; i < 300; ++i) faded.Process(noise.Next());

        faded.SetParams(1500.0f, 0.4f, 0.2f, kLadderModel, FilterMode::LowPass);
        EXPECT_EQ(faded.CrossfadeLength(), expectedLength);
        // Created at the moment of the switch and fed the same samples from then on. The outputs
        // can only become bit-identical if the fading ladder also started cleared and received the
        // full input throughout the fade.
        VoiceFilter ladderOnly = MakeFilter(rate, kLadderModel, FilterMode::LowPass);
        ladderOnly.SetParams(1500.0f, 0.4f, 0.2f, kLadderModel, FilterMode::LowPass);

        std::uint32_t lastDifferent = 0;
        for (std::uint32_t i = 0; i < expectedLength + 50; ++i) {
            const float x = noise.Next();
            const float a = faded.Process(x);
            const float b = ladderOnly.Process(x);
            if (a != b) lastDifferent = i;
        }
        // Indices start at 0: with a length of 480, sample 479 still differs and sample 480 is the
        // first that must match. The 50 extra samples would reveal a late difference.
        EXPECT_EQ(lastDifferent, expectedLength - 1) << rate;
        EXPECT_EQ(faded.Weight(FilterResponse::Ladder), 1.0f);
        EXPECT_EQ(faded.Weight(FilterResponse::LowPass), 0.0f);
        EXPECT_EQ(faded.CrossfadeRemaining(), 0u);
    }
}

TEST(VoiceFilter, SwitchingBackFromAFullLadderClearsTheStateVariableFilter) {
    VoiceFilter f = MakeFilter(48000.0, kMultimode, FilterMode::BandPass);
    f.SetParams(800.0f, 0.5f, 0.0f, kMultimode, FilterMode::BandPass);
    for (int i = 0; i < 100; ++i) f.Process(0.7f); // charge the state-variable integrators
    f.SetParams(800.0f, 0.5f, 0.0f, kLadderModel, FilterMode::BandPass);
    // Runs past the end of the fade, so the state-variable filter has no weight left when the
    // model switches back.
    for (std::uint32_t i = 0; i < f.CrossfadeLength() + 10; ++i) f.Process(0.0f);

    f.SetParams(800.0f, 0.5f, 0.0f, kMultimode, FilterMode::BandPass);
    StateVariableFilter fresh;
    fresh.Prepare(48000.0);
    fresh.SetCoefficients(800.0f, 0.5f);
    EXPECT_EQ(f.Svf().GetCoefficients(), fresh.GetCoefficients());
    const SvfOutputs y = fresh.Process(0.0f);
    // With zero input, the band output shows whatever the integrators still hold, so a leftover
    // charge would make it nonzero.
    StateVariableFilter copy = f.Svf();
    EXPECT_EQ(copy.Process(0.0f).band, y.band); // cleared: silence in, silence out
    EXPECT_EQ(y.band, 0.0f);
}

TEST(VoiceFilter, TwinCopiesIdenticalCoefficients) {
    VoiceFilter left = MakeFilter(96000.0, kMultimode, FilterMode::LowPass);
    VoiceFilter right = MakeFilter(96000.0, kMultimode, FilterMode::LowPass);
    VoiceFilter alone = MakeFilter(96000.0, kMultimode, FilterMode::LowPass);
    const float cutoffs[] = {300.0f, 2500.0f, 9000.0f};
    for (const float cutoff : cutoffs) {
        // Mid-crossfade both parts are live: both sets of coefficients come from the twin.
        const FilterModel model = cutoff > 1000.0f ? kLadderModel : kMultimode;
        left.SetParams(cutoff, 0.6f, 0.4f, model, FilterMode::LowPass);
        // The twin must already have its new parameters, so `left` is set before `right`;
        // otherwise its coefficients would belong to the previous cutoff.
        right.SetParams(cutoff, 0.6f, 0.4f, model, FilterMode::LowPass, &left);
        alone.SetParams(cutoff, 0.6f, 0.4f, model, FilterMode::LowPass);
        EXPECT_EQ(right.Svf().GetCoefficients(), alone.Svf().GetCoefficients()) << cutoff;
        EXPECT_EQ(right.Ladder().GetCoefficients(), alone.Ladder().GetCoefficients()) << cutoff;
        EXPECT_EQ(right.Svf().GetCoefficients(), left.Svf().GetCoefficients()) << cutoff;
        // Twenty samples are far fewer than the 480 of a fade at 96 kHz, so the fade begun at 2500
        // Hz is still running when 9000 Hz is set.
        for (int i = 0; i < 20; ++i) {
            left.Process(0.1f);
            right.Process(0.1f);
            alone.Process(0.1f);
        }
    }
    // A twin with other parameters is not copied from.
    right.SetParams(500.0f, 0.1f, 0.0f, kMultimode, FilterMode::LowPass, &left);
    StateVariableFilter fresh;
    fresh.Prepare(96000.0);
    fresh.SetCoefficients(500.0f, 0.1f);
    EXPECT_EQ(right.Svf().GetCoefficients(), fresh.GetCoefficients());
}

TEST(VoiceFilter, PairProcessingMatchesSingleChannels) {
    // Ladders with different settings per channel, a crossfading pair and a state-variable pair.
    struct Case {
        FilterModel leftModel, rightModel;
        float rightCutoff;
    } cases[] = {{kLadderModel, kLadderModel, 3000.0f}, {kLadderModel, kMultimode, 900.0f}, {kMultimode, kMultimode, 900.0f}};
    for (const Case& c : cases) {
        VoiceFilter pairLeft = MakeFilter(96000.0, kLadderModel, FilterMode::LowPass);
        VoiceFilter pairRight = MakeFilter(96000.0, kLadderModel, FilterMode::LowPass);
        pairLeft.SetParams(900.0f, 0.8f, 0.6f, c.leftModel, FilterMode::HighPass);
        pairRight.SetParams(c.rightCutoff, 0.3f, 0.1f, c.rightModel, FilterMode::HighPass);
        // Copied after SetParams, so the single filters start with the same state and the same
        // pending fades as the pair.
        VoiceFilter singleLeft = pairLeft, singleRight = pairRight;
        NoiseSource noise;
        noise.Seed(11);
        // 2000 samples cover both the 480-sample fade and the settled filter after it.
        for (int i = 0; i < 2000; ++i) {
            float l = 2.0f * noise.Next(), r = noise.Next();
            // The single channels go first, because ProcessPair overwrites `l` and `r` with its
            // outputs.
            const float expectedLeft = singleLeft.Process(l), expectedRight = singleRight.Process(r);
            VoiceFilter::ProcessPair(pairLeft, pairRight, l, r);
            ASSERT_EQ(l, expectedLeft) << i;
            ASSERT_EQ(r, expectedRight) << i;
        }
    }
}

TEST(VoiceFilter, UnchangedParametersSkipTheUpdate) {
    VoiceFilter f = MakeFilter(48000.0, kMultimode, FilterMode::LowPass);
    f.SetParams(1000.0f, 0.2f, 0.0f, kMultimode, FilterMode::LowPass);
    const auto before = f.Svf().GetCoefficients();
    f.SetParams(1000.0f, 0.2f, 0.0f, kMultimode, FilterMode::LowPass);
    EXPECT_EQ(f.Svf().GetCoefficients(), before);
    EXPECT_EQ(f.CrossfadeRemaining(), 0u);
    f.SetParams(1000.0f, 0.2f, 0.0f, kMultimode, FilterMode::Notch);
    EXPECT_EQ(f.ActiveResponse(), FilterResponse::Notch);
    // 0.005 * 48000 = 240 samples.
    EXPECT_EQ(f.CrossfadeRemaining(), 240u);
    // A change while fading restarts the fade from the current weights.
    for (int i = 0; i < 100; ++i) f.Process(0.0f);
    const float notchWeight = f.Weight(FilterResponse::Notch);
    EXPECT_GT(notchWeight, 0.3f);
    f.SetParams(1000.0f, 0.2f, 0.0f, kMultimode, FilterMode::HighPass);
    EXPECT_EQ(f.CrossfadeRemaining(), 240u);
    // The new fade must start with the notch at the weight it had reached; resetting the weight
    // here would make the output jump.
    EXPECT_EQ(f.Weight(FilterResponse::Notch), notchWeight);
    for (int i = 0; i < 240; ++i) f.Process(0.0f);
    EXPECT_EQ(f.Weight(FilterResponse::HighPass), 1.0f);
    EXPECT_EQ(f.Weight(FilterResponse::Notch), 0.0f);
}

} // namespace
} // namespace kestrune::dsp
