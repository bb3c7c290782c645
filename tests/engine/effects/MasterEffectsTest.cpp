/*
 * Checks the master effects chain one sample at a time against results worked out by hand or by a
 * second, simpler model. Tests start from a settings object with the stages at rest, switch on the
 * one under test, push a signal through a prepared chain and compare the output. Because the chain
 * ends in a DC blocker, expected signals are passed through a separate blocker before they are
 * compared. Low rates such as 1 kHz turn milliseconds into whole samples, which keeps the expected
 * positions easy to count. The chain keeps its lines, filters and smoothers between runs, so
 * several tests run it twice to let settings settle or to look for leftovers. The last tests
 * exercise the warmth shaper and its soft clip directly.
 */
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/effects/MasterEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every stage off or at its neutral value.
EffectsParams Neutral() {
    // Five stages have a switch and are turned off by it; the rest are brought to rest by value.
    // Tests start from here and change only what they examine, so a new stage that is audible by
    // default has to be silenced here too.
    EffectsParams fx;
    fx.saturation_enabled = fx.tone_enabled = fx.chorus_enabled = fx.delay_enabled = fx.reverb_enabled = false;
    fx.warmth = 0.0f;
    fx.brightness = 24000.0f;
    fx.postTone = 0.0f;
    fx.stereoWidth = 1.0f;
    fx.trim = 1.0f;
    return fx;
}

MasterEffects Prepared(double rate, std::uint64_t block = 64) {
    MasterEffects fx;
    fx.Prepare(rate, block);
    return fx;
}

struct Frames {
    std::vector<float> left, right;
};

// Runs the chain over a mono input (both channels) with the delay and reverb sends given per sample.
Frames RunChain(MasterEffects& chain, const EffectsParams& fx, const std::vector<float>& input,
           const std::vector<float>& delaySend = {}, const std::vector<float>& reverbSend = {}) {
    // The chain is taken by reference and keeps its state, so a second call continues where the
    // first one stopped.
    Frames out;
    for (std::size_t i = 0; i < input.size(); ++i) {
        float l = input[i], r = input[i];
        // A send shorter than the input, including the default empty one, continues as silence.
        const float d = i < delaySend.size() ? delaySend[i] : 0.0f;
        const float v = i < reverbSend.size() ? reverbSend[i] : 0.0f;
        chain.Process(l, r, {d, d}, {v, v}, fx);
        out.left.push_back(l);
        out.right.push_back(r);
    }
    return out;
}

// What the 5 Hz DC blocker at the end of the chain makes of a signal.
std::vector<float> DcBlocked(const std::vector<float>& x, double rate) {
    // The rate and the 5 Hz corner have to match those of the chain, since some tests compare the
    // two results for exact equality.
    DcBlocker dc;
    dc.Prepare(rate, 5.0);
    std::vector<float> y;
    for (const float v : x) y.push_back(dc.Process(v));
    return y;
}

std::vector<float> Impulse(std::size_t length, float height = 1.0f) {
    std::vector<float> x(length, 0.0f);
    // The length must be at least 1, because the first sample is written unconditionally.
    x[0] = height;
    return x;
}

std::vector<float> Noise(std::size_t length, std::uint32_t seed) {
    NoiseSource noise;
    noise.Seed(seed);
    std::vector<float> x;
    for (std::size_t i = 0; i < length; ++i) x.push_back(0.5f * noise.Next());
    return x;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
    // The sizes are checked first because the loop indexes both vectors by the length of the
    // first. A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

// Exact equality means that resting stages may not even round the signal: a gain of 1 that was
// slightly off, or a send leaking in, would fail here. Separate seeds keep the sends unlike the
// input, so a leak could not pass for the dry signal.
TEST(MasterEffects, NeutralChainIsExactlyTheDcBlocker) {
    MasterEffects chain = Prepared(48000.0);
    const std::vector<float> input = Noise(8000, 3);
    const Frames out = RunChain(chain, Neutral(), input, Noise(8000, 4), Noise(8000, 5)); // sends are not heard
    const std::vector<float> expected = DcBlocked(input, 48000.0);
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_EQ(out.left[i], expected[i]) << i;
        ASSERT_EQ(out.right[i], expected[i]) << i;
    }
}

TEST(MasterEffects, UnpreparedChainPassesTheSampleUnchanged) {
    MasterEffects chain;
    EXPECT_FALSE(chain.IsPrepared());
    float l = 0.3f, r = -0.2f;
    EffectsParams fx; // defaults: saturation on
    // Both sends are at full scale and saturation is on, so a stage that ran without preparation
    // would have something to change.
    chain.Process(l, r, {1.0f, 1.0f}, {1.0f, 1.0f}, fx);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(r, -0.2f);
}

TEST(MasterEffects, LineLengthsFollowRateAndBlockSize) {
    // The line holds 4 seconds, one block and 8 spare samples: at 44100 Hz that is 4 * 44100 =
    // 176400, plus 512, plus 8.
    EXPECT_EQ(Prepared(44100.0, 512).DelayLineLength(), 176400u + 512u + 8u);
    // A rate of 0 is raised to 1 Hz and a block of 0 to one sample, which gives 4 + 1 + 8 = 13.
    EXPECT_EQ(Prepared(0.0, 0).DelayLineLength(), 4u + 1u + 8u);
    EXPECT_EQ(Prepared(0.0, 0).SampleRate(), 1.0);
}

// The delay at 1 kHz: times in samples are milliseconds.
struct DelayCase {
    // Time is in seconds, so 0.010 becomes 10 samples at 1 kHz.
    float time, mix, feedback;
    std::size_t echoAt;       // samples after the send
    float firstEcho, ratio;   // first echo height and the ratio between echoes
};

TEST(MasterEffects, DelayTimesMixAndFeedback) {
    const DelayCase cases[] = {
        {0.010f, 1.0f, 0.5f, 10, 0.95f, 0.5f},      // mix 1 adds the echo at 0.95
        {0.010f, 0.4f, 0.98f, 10, 0.4f, 0.92f},     // feedback 0.98 behaves as 0.92
        {0.0f, 0.5f, 0.0f, 1, 0.5f, 0.0f},          // time 0 reads 0.001 s
        {10.0f, 0.5f, 0.0f, 4000, 0.5f, 0.0f},      // 10 s reads 4 s
        {0.0205f, 0.5f, 0.0f, 20, 0.25f, 0.0f},     // 20.5 samples: half on 20, half on 21
    };
    for (const DelayCase& c : cases) {
        EffectsParams fx = Neutral();
        fx.delay_enabled = true;
        fx.delay_time = c.time;
        fx.delay_mix = c.mix;
        fx.delay_feedback = c.feedback;
        MasterEffects chain = Prepared(1000.0);
        // Four echoes are predicted, the last at index 4 * echoAt; the 2 extra samples keep it
        // inside the vector with one sample to follow.
        const std::size_t length = c.echoAt * 4 + 2;
        const Frames out = RunChain(chain, fx, std::vector<float>(length, 0.0f), Impulse(length));
        std::vector<float> dry(length, 0.0f);
        // The first case gives 0.95, 0.475, 0.2375 and 0.11875 at samples 10, 20, 30 and 40. With
        // ratio 0, pow(0, 0) is 1, so the first echo keeps its height and the later ones become 0.
        for (int k = 0; k < 4; ++k) dry[c.echoAt * (k + 1)] = c.firstEcho * std::pow(c.ratio, static_cast<float>(k));
        // The fractional read splits the echo of 0.5 into two halves of 0.25; the loop above
        // placed only the one on sample 20.
        if (c.time == 0.0205f) dry[21] = 0.25f;
        ExpectNear(out.left, DcBlocked(dry, 1000.0), 1e-6f);
        // Both channels receive the same send, so a tolerance of 0 asks for equal outputs.
        ExpectNear(out.right, out.left, 0.0f);
    }
}

TEST(MasterEffects, DelayAtTinyMixNeitherSoundsNorRecords) {
    EffectsParams fx = Neutral();
    fx.delay_enabled = true;
    fx.delay_time = 0.005f;
    fx.delay_mix = 0.0001f;
    fx.delay_feedback = 0.5f;
    MasterEffects chain = Prepared(1000.0);
    const std::vector<float> silence(40, 0.0f);
    // The comparison with exact zero would catch even a contribution of 0.0001, so the stage has
    // to be skipped and not just be quiet.
    Frames out = RunChain(chain, fx, silence, std::vector<float>(40, 1.0f));
    for (const float v : out.left) ASSERT_EQ(v, 0.0f);
    fx.delay_mix = 1.0f; // the line holds nothing from before
    // The send is silent now, so a sound could only come from samples stored during the first run,
    // which would surface within 5 samples.
    out = RunChain(chain, fx, silence);
    for (const float v : out.left) ASSERT_EQ(v, 0.0f);
}

TEST(MasterEffects, ChorusAtDepthZeroIsAnElevenMillisecondDelayOfTheMonoSum) {
    EffectsParams fx = Neutral();
    fx.chorus_enabled = true;
    fx.chorus_mix = 0.25f;
    fx.chorus_depth = 0.0f;
    // With depth 0 the rate must not matter; a non-zero value shows that the read position stays
    // still.
    fx.chorus_rate = 3.0f;
    MasterEffects chain = Prepared(1000.0);
    // Different noise in each channel makes the mono sum distinguishable from either side.
    // RunChain feeds both channels the same input, hence the loop below.
    std::vector<float> left = Noise(100, 9), right = Noise(100, 10);
    Frames out;
    for (std::size_t i = 0; i < left.size(); ++i) {
        float l = left[i], r = right[i];
        chain.Process(l, r, {}, {}, fx);
        out.left.push_back(l);
        out.right.push_back(r);
    }
    std::vector<float> wetLeft(100), wetRight(100);
    for (std::size_t i = 0; i < 100; ++i) {
        // At 1 kHz the 11 ms are 11 samples, so the first 11 outputs carry the dry part alone, at
        // 0.75.
        const float delayed = i >= 11 ? (left[i - 11] + right[i - 11]) * 0.5f : 0.0f;
        wetLeft[i] = 0.25f * delayed + 0.75f * left[i];
        wetRight[i] = 0.25f * delayed + 0.75f * right[i];
    }
    ExpectNear(out.left, DcBlocked(wetLeft, 1000.0), 1e-6f);
    ExpectNear(out.right, DcBlocked(wetRight, 1000.0), 1e-6f);
}

TEST(MasterEffects, BusFilterFadesInAndOutThenResets) {
    MasterEffects chain = Prepared(48000.0);
    EffectsParams fx = Neutral();
    fx.brightness = 800.0f;
    const std::vector<float> input = Noise(384, 11); // 8 ms
    RunChain(chain, fx, input);
    // After one time constant of 8 ms the fade has covered 1 - 1/e, about 0.632, of its way.
    EXPECT_NEAR(chain.BusFilterWet(), 1.0f - std::exp(-1.0f), 0.01f);
    RunChain(chain, fx, Noise(4800, 12));
    EXPECT_GT(chain.BusFilterWet(), 0.999f);

    fx.brightness = 30000.0f; // held at 24 kHz: fades out
    // 480 samples are 10 ms, or 1.25 time constants, which leaves about 0.29 of the filter: inside
    // the bounds below.
    RunChain(chain, fx, Noise(480, 13));
    EXPECT_GT(chain.BusFilterWet(), 0.0f);
    EXPECT_LT(chain.BusFilterWet(), 0.5f);
    RunChain(chain, fx, Noise(9600, 14));
    // Another 200 ms of plain exponential decay would still leave about 4e-12. Equality with 0
    // therefore requires the fade to finish at exactly zero.
    EXPECT_EQ(chain.BusFilterWet(), 0.0f);
}

TEST(MasterEffects, BusFilterDullsTheHighs) {
    EffectsParams fx = Neutral();
    fx.brightness = 500.0f;
    MasterEffects chain = Prepared(48000.0);
    std::vector<float> tone(9600);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 8000.0 * i / 48000.0));
    const Frames out = RunChain(chain, fx, tone);
    float peak = 0.0f;
    // The first 100 ms are left out so that the fade-in of the filter does not count toward the
    // peak.
    for (std::size_t i = 4800; i < out.left.size(); ++i) peak = std::max(peak, std::fabs(out.left[i]));
    EXPECT_LT(peak, 0.5f * 0.01f); // two octaves above 2 kHz of a 12 dB slope at 500 Hz: far below -40 dB
}

TEST(MasterEffects, WidthAndTrim) {
    struct Case {
        float width, trim;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {1.0f, 0.5f}, {0.5f, 2.0f}};
    for (const Case& c : cases) {
        EffectsParams fx = Neutral();
        fx.stereoWidth = c.width;
        fx.trim = c.trim;
        MasterEffects chain = Prepared(1000.0); // 5 ms smoothing at 1 kHz: settled to the bit by 700 samples
        const std::vector<float> left = Noise(800, 21), right = Noise(800, 22);
        const std::vector<float> dcLeft = DcBlocked(left, 1000.0), dcRight = DcBlocked(right, 1000.0);
        for (std::size_t i = 0; i < left.size(); ++i) {
            float l = left[i], r = right[i];
            chain.Process(l, r, {}, {}, fx);
            if (i < 700) continue;
            // Width 1 leaves the channels alone. With left 0.4, right 0.2 and width 2, side is 0.1
            // and the outputs are 0.5 and 0.1 before trim; with width 0, side is -0.1 and both
            // become 0.3.
            const float side = (dcLeft[i] - dcRight[i]) * 0.5f * (c.width - 1.0f);
            ASSERT_NEAR(l, (dcLeft[i] + side) * c.trim, 1e-6f) << c.width << " " << i;
            ASSERT_NEAR(r, (dcRight[i] - side) * c.trim, 1e-6f) << c.width << " " << i;
            if (c.width == 0.0f) {
                ASSERT_NEAR(l, r, 1e-7f); // mono up to rounding
            }
        }
    }
}

// Line gains once size and decay have settled on their targets.
std::vector<float> SettledReverbGains(float size, float decay) {
    // The input is silent because the gains depend on the settings, not on the signal. 16000
    // samples are 500 updates of 32, and the extra sample begins the next one.
    EffectsParams fx = Neutral();
    fx.reverb_enabled = true;
    fx.reverb_mix = 0.5f;
    fx.reverb_size = size;
    fx.reverb_decay = decay;
    MasterEffects chain = Prepared(8000.0);
    RunChain(chain, fx, std::vector<float>(16001, 0.0f)); // 2 s; the gains follow every 32 samples
    std::vector<float> gains;
    for (int k = 0; k < ReverbNetwork::kLineCount; ++k) gains.push_back(chain.Reverb().LineGain(k));
    return gains;
}

TEST(MasterEffects, ReverbLineGainsGiveSixtyDecibelsInTheDecayTime) {
    // A line loses 60 dB over the decay time, so its gain per pass is 0.001 to the power of line
    // time over decay time. At 0.15 s, 0.1285 corresponds to a line of about 45 ms and 0.0070 to
    // one of about 108 ms.
    const std::vector<float> fast = SettledReverbGains(1.0f, 0.15f);
    EXPECT_NEAR(fast.front(), 0.1285f, 1e-4f);
    EXPECT_NEAR(fast.back(), 0.0070f, 1e-4f);
    const std::vector<float> slow = SettledReverbGains(0.0f, 20.0f);
    EXPECT_NEAR(slow.front(), 0.9937f, 1e-4f);
    EXPECT_NEAR(slow.back(), 0.9847f, 1e-4f);
    // Later lines are longer, so each pass through them has to lose more for all lines to fade at
    // the same speed.
    for (int k = 1; k < ReverbNetwork::kLineCount; ++k) {
        EXPECT_LT(fast[k], fast[k - 1]);
        EXPECT_LT(slow[k], slow[k - 1]);
    }
    // Size -1 is held at 0 and decay 100 at 20 s, so the gains must equal the slow ones exactly.
    const std::vector<float> clamped = SettledReverbGains(-1.0f, 100.0f);
    EXPECT_EQ(clamped, slow);
}

TEST(MasterEffects, ReverbTailDecaysAtTheSetTime) {
    EffectsParams fx = Neutral();
    fx.reverb_enabled = true;
    fx.reverb_mix = 1.0f;
    fx.reverb_size = 0.5f;
    fx.reverb_decay = 2.8f; // the preparation's starting value: no smoothing in play
    fx.reverb_damping = 0.0f;
    MasterEffects chain = Prepared(8000.0);
    // Smooth damping and size toward the targets before the impulse.
    RunChain(chain, fx, std::vector<float>(8000, 0.0f));
    // The dry input is silent and the impulse enters through the reverb send alone, so the output
    // holds nothing but the tail.
    const Frames out = RunChain(chain, fx, std::vector<float>(8000 * 3, 0.0f), {}, Impulse(8000 * 3));
    auto energy = [&](double fromSeconds, double toSeconds) {
        double e = 0.0;
        for (auto i = static_cast<std::size_t>(fromSeconds * 8000); i < static_cast<std::size_t>(toSeconds * 8000); ++i)
            e += static_cast<double>(out.left[i]) * out.left[i] + static_cast<double>(out.right[i]) * out.right[i];
        return e;
    };
    // Both windows last 0.2 s and start 1.4 s apart, so their energy ratio is the fall over that
    // time: 60 * 1.4 / 2.8 = 30 dB.
    const double fallDb = 10.0 * std::log10(energy(0.2, 0.4) / energy(1.6, 1.8));
    // 1.4 s later about 30 dB down; the damping low pass takes a few dB more of the noisy tail.
    EXPECT_NEAR(fallDb, 60.0 * 1.4 / 2.8, 6.0);
    EXPECT_GT(energy(0.0, 0.2), 0.0);
}

TEST(MasterEffects, ResetSilencesEveryTail) {
    EffectsParams busy = Neutral();
    busy.tone_enabled = busy.chorus_enabled = busy.delay_enabled = busy.reverb_enabled = busy.saturation_enabled = true;
    busy.tone = 0.6f;
    busy.saturation = 0.5f;
    busy.chorus_mix = 0.5f;
    busy.delay_mix = 0.7f;
    busy.delay_feedback = 0.8f;
    busy.reverb_mix = 0.8f;
    busy.postTone = 0.4f;
    busy.brightness = 3000.0f;
    busy.stereoWidth = 1.6f;
    MasterEffects used = Prepared(48000.0);
    const std::vector<float> loud = Noise(4000, 30);
    // The same loud noise feeds the input and both sends, so lines, filters and smoothers all hold
    // something when Reset is called.
    RunChain(used, busy, loud, loud, loud);
    used.Reset();

    MasterEffects fresh = Prepared(48000.0);
    const std::vector<float> input = Noise(2000, 31);
    // The busy settings left the bus filter faded in and the width at 1.6. Both move gradually, so
    // without a full reset the first samples would differ from those of the fresh chain.
    const Frames a = RunChain(used, Neutral(), input, input, input);
    const Frames b = RunChain(fresh, Neutral(), input, input, input);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(MasterEffects, NonFiniteInputCostsOneSampleOnly) {
    MasterEffects chain = Prepared(48000.0);
    EffectsParams fx = Neutral();
    fx.delay_enabled = fx.reverb_enabled = fx.tone_enabled = true;
    fx.delay_mix = fx.reverb_mix = 0.5f;
    fx.tone = 0.5f;
    fx.postTone = 0.3f;
    std::vector<float> input = Noise(3000, 40);
    // The copy is taken before the NaN is written, so each stream carries just one bad sample and
    // the two faults stay 100 samples apart.
    std::vector<float> sends = input;
    input[100] = kNaN;
    sends[200] = std::numeric_limits<float>::infinity();
    const Frames out = RunChain(chain, fx, input, sends, sends);
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i])) << i;
        ASSERT_TRUE(std::isfinite(out.right[i])) << i;
    }
    float late = 0.0f;
    // A chain that fell silent for good after a bad sample would pass the finite check; this looks
    // for sound 2300 samples after the last one.
    for (std::size_t i = 2500; i < input.size(); ++i) late = std::max(late, std::fabs(out.left[i]));
    EXPECT_GT(late, 0.05f); // still playing
}

TEST(WarmthShaper, NaNGivesZeroAndClearsTheChannel) {
    for (const float bad : {kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        WarmthShaper shaper;
        shaper.Prepare(48000.0);
        // Fifty samples charge the filters, so the zeros checked below come from the clearing and
        // not from a fresh start.
        for (int i = 0; i < 50; ++i) shaper.Process(0.8f, 1.0f);
        EXPECT_NE(shaper.Low180(), 0.0f);
        EXPECT_EQ(shaper.Process(bad, 1.0f), 0.0f);
        EXPECT_EQ(shaper.Low180(), 0.0f);
        EXPECT_EQ(shaper.Low4800(), 0.0f);
        EXPECT_EQ(shaper.Previous(), 0.0);
        WarmthShaper fresh;
        fresh.Prepare(48000.0);
        // Exact agreement with a new shaper shows that no part of the state survives the bad
        // sample.
        EXPECT_EQ(shaper.Process(0.3f, 0.7f), fresh.Process(0.3f, 0.7f));
    }
}

TEST(WarmthShaper, SmallSignalsPassWithoutOffsetAndZeroAmountIsExact) {
    WarmthShaper shaper;
    shaper.Prepare(48000.0);
    for (int i = 0; i < 100; ++i) EXPECT_LT(std::fabs(shaper.Process(0.0f, 1.0f)), 1e-9f);
    float y = 0.0f;
    // The constant input runs long enough for the low filters to settle; 1e-3 times 1.035 gives
    // the expected level.
    for (int i = 0; i < 20000; ++i) y = shaper.Process(1e-3f, 1.0f);
    EXPECT_NEAR(y, 1.035e-3f, 1e-5f); // unity shaper gain after the 3.5 % low lift
    for (int i = 0; i < 20000; ++i) y = shaper.Process(10.0f, 1.0f);
    EXPECT_LT(y, 0.45f); // held by the soft clip
    // The state is still charged by the run at 10, yet amount 0 has to return the input unchanged,
    // even 3.0, which lies beyond the clip range.
    for (const float x : {0.25f, -0.7f, 3.0f}) EXPECT_EQ(shaper.Process(x, 0.0f), x);
}

TEST(SoftClip, ShapeAndAntiderivative) {
    // Between -1 and 1 the curve is x - x^3 / 3; outside it stays at 2/3 with the sign of the
    // input. At 1 both parts give 2/3, so they join without a step.
    EXPECT_EQ(SoftClip(2.0), 2.0 / 3.0);
    EXPECT_EQ(SoftClip(-5.0), -2.0 / 3.0);
    EXPECT_DOUBLE_EQ(SoftClip(0.5), 0.5 - 0.125 / 3.0);
    // The slope of the integral at 1 is the clip value 2/3, so a step of 1e-12 past the joint adds
    // (2/3) * 1e-12. A constant that did not match between the two branches would show here.
    EXPECT_DOUBLE_EQ(SoftClipIntegral(1.0), SoftClipIntegral(1.0 + 1e-12) - (2.0 / 3.0) * 1e-12);
    EXPECT_DOUBLE_EQ(SoftClipIntegral(-0.5), SoftClipIntegral(0.5));
    EXPECT_DOUBLE_EQ(SoftClip(0.08), 0.07982933333333334);
}

} // namespace
} // namespace kestrune::dsp
