#include "engine/dsp/BlepOscillator.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/dsp/PanLaw.h"
#include "engine/dsp/PolyBlep.h"
#include "engine/dsp/Smoothers.h"
#include "engine/dsp/SoftDrive.h"
#include "engine/dsp/StageEnvelope.h"

#include <gtest/gtest.h>

#include <bit>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace kestrune::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PolyBlep, CorrectionTable) {
    struct Case {
        double t, dt;
        float expected;
    } cases[] = {
        {0.0, 0.1, -1.0f},   // right after the wrap: full step
        {0.05, 0.1, -0.25f}, // x = 0.5: 2x - x^2 - 1
        {0.1, 0.1, 0.0f},    // one increment after the wrap: done
        {0.5, 0.1, 0.0f},
        {0.95, 0.1, 0.25f},  // x = -0.5: x^2 + 2x + 1
        {0.999, 0.1, 0.9801f}, // x = -0.01
        {0.3, 0.0, 0.0f},    // no increment, no correction
        {0.3, -0.5, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(PolyBlep(c.t, c.dt), c.expected, 1e-6f) << c.t << " " << c.dt;
}

TEST(BlepOscillator, FrequencyAndWidthLimits) {
    BlepOscillator osc;
    osc.SetSampleRate(1000.0);
    osc.SetFrequency(800.0);
    EXPECT_EQ(osc.Increment(), 0.49);
    EXPECT_EQ(osc.Advance(), 0);
    EXPECT_EQ(osc.Advance(), 0);
    EXPECT_EQ(osc.Advance(), 1); // 1.47 wraps once
    EXPECT_NEAR(osc.Phase(), 0.47, 1e-12);

    const double before = osc.Phase();
    for (const double hz : {-50.0, static_cast<double>(kNaN)}) {
        osc.SetFrequency(hz);
        EXPECT_EQ(osc.Increment(), 0.0);
        osc.Advance();
        EXPECT_EQ(osc.Phase(), before);
    }

    osc.SetPulseWidth(0.0f);
    EXPECT_EQ(osc.PulseWidth(), 0.03f);
    osc.SetPulseWidth(1.0f);
    EXPECT_EQ(osc.PulseWidth(), 0.97f);

    osc.SetSampleRate(0.0);
    EXPECT_EQ(osc.SampleRate(), 1.0);
}

TEST(BlepOscillator, ResetPhaseAndWaveforms) {
    BlepOscillator osc;
    osc.SetSampleRate(48000.0);
    EXPECT_EQ(osc.ResetPhase(2.25), 2.0);
    EXPECT_EQ(osc.Phase(), 0.25);
    EXPECT_FLOAT_EQ(osc.Sine(), 1.0f);
    EXPECT_EQ(osc.ResetPhase(-0.25), -1.0);
    EXPECT_EQ(osc.Phase(), 0.75);
    EXPECT_EQ(osc.ResetPhase(-1e-20), -1.0);
    EXPECT_LT(osc.Phase(), 1.0);

    osc.SetFrequency(480.0); // increment 0.01
    osc.SetPulseWidth(0.5f);
    osc.ResetPhase(0.5);
    EXPECT_FLOAT_EQ(osc.Saw(), 0.0f);
    osc.ResetPhase(0.25);
    EXPECT_FLOAT_EQ(osc.Pulse(), 1.0f);
    osc.ResetPhase(0.75);
    EXPECT_FLOAT_EQ(osc.Pulse(), -1.0f);

    // The triangle integrates 4 * increment * pulse with a leak of 0.9995.
    osc.ResetPhase(0.25);
    const float first = osc.Triangle();
    EXPECT_FLOAT_EQ(first, 0.04f);
    EXPECT_FLOAT_EQ(osc.TriangleFrom(1.0f), 0.04f + 0.04f * 0.9995f);
    for (int i = 0; i < 100; ++i) osc.TriangleFrom(1.0f);
    EXPECT_EQ(osc.TriangleFrom(1.0f), 1.1f); // output is clamped, the state is not
}

TEST(NoiseSource, XorshiftValues) {
    NoiseSource zero;
    zero.Seed(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zero.Next(), -1.0f);

    NoiseSource noise;
    noise.Seed(1);
    // 1 -> 1 ^ (1 << 13) = 8193 -> 8193 ^ 0 = 8193 -> 8193 ^ (8193 << 5) = 270369
    EXPECT_EQ(noise.Next(), static_cast<float>(270369.0 / 2147483647.5 - 1.0));
    EXPECT_EQ(noise.state, 270369u);

    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 10000; ++i) {
        const float v = noise.Next();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
}

StageEnvelope MakeEnvelope(const EnvelopeParams& params, double rate = 1000.0) {
    StageEnvelope env;
    env.SetSampleRate(rate);
    env.SetParams(params);
    env.Reset();
    return env;
}

TEST(StageEnvelope, CurveExponents) {
    struct Case {
        float curve, exponent;
    } cases[] = {{-1.0f, 0.1767767f}, {0.0f, 1.0f}, {1.0f, 5.656854f}, {-3.0f, 0.1767767f}, {kNaN, 1.0f}};
    for (const Case& c : cases) {
        StageEnvelope env = MakeEnvelope({0.01f, 0.01f, 0.5f, 0.01f, c.curve, 0.0f, 0.0f});
        env.Trigger();
        EXPECT_NEAR(env.Exponent(), c.exponent, 1e-6f) << c.curve;
    }
}

TEST(StageEnvelope, ShapedAttackDecayRelease) {
    // 10 samples of attack with curve +1 (exponent 2^2.5), then a straight decay to 0.5.
    StageEnvelope env = MakeEnvelope({0.01f, 0.004f, 0.5f, 0.002f, 1.0f, 0.0f, 0.0f});
    env.Trigger();
    EXPECT_EQ(env.StageLength(), 10u);
    for (int i = 1; i < 10; ++i) {
        const float expected = std::pow(static_cast<float>(i / 10.0), std::exp2(2.5f));
        EXPECT_NEAR(env.Next(), expected, 1e-6f) << i;
    }
    EXPECT_EQ(env.Next(), 1.0f); // the last sample lands exactly on the target
    EXPECT_EQ(env.Stage(), EnvelopeStage::Decay);
    EXPECT_FLOAT_EQ(env.Next(), 0.875f);
    env.Next();
    env.Next();
    EXPECT_EQ(env.Next(), 0.5f);
    EXPECT_EQ(env.Stage(), EnvelopeStage::Sustain);
    EXPECT_EQ(env.Next(), 0.5f);
    env.Release();
    EXPECT_FLOAT_EQ(env.Next(), 0.25f);
    EXPECT_EQ(env.Next(), 0.0f);
    EXPECT_EQ(env.Stage(), EnvelopeStage::Idle);
    EXPECT_FALSE(env.IsActive());
    EXPECT_EQ(env.Next(), 0.0f);
    env.Release(); // an idle envelope stays idle
    EXPECT_FALSE(env.IsActive());
}

TEST(StageEnvelope, ZeroAndSubSampleStagesLastOneSample) {
    for (const float t : {0.0f, 0.0004f, -1.0f, kNaN}) { // 0.0004 s at 1 kHz rounds to 0 samples
        StageEnvelope env = MakeEnvelope({t, t, 0.6f, t, 0.0f, 0.0f, 0.0f});
        env.Trigger();
        EXPECT_EQ(env.Next(), 1.0f) << t;
        EXPECT_EQ(env.Stage(), EnvelopeStage::Decay);
        EXPECT_EQ(env.Next(), 0.6f);
        EXPECT_EQ(env.Stage(), EnvelopeStage::Sustain);
        env.Release();
        EXPECT_EQ(env.Next(), 0.0f);
        EXPECT_EQ(env.Stage(), EnvelopeStage::Idle);
    }
}

TEST(StageEnvelope, SustainIsClampedAndSetParamsWaitsForTheNextStage) {
    StageEnvelope env = MakeEnvelope({0.0f, 0.0f, 1.5f, 0.01f, 0.0f, 0.0f, 0.0f});
    env.Trigger();
    env.Next();
    EXPECT_EQ(env.Next(), 1.0f);
    EXPECT_EQ(env.Stage(), EnvelopeStage::Sustain);

    env.SetParams({0.0f, 0.0f, 0.2f, 0.004f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(env.Next(), 1.0f); // a held sustain keeps its level
    env.Release();
    EXPECT_EQ(env.StageLength(), 4u); // the new release time applies at the next entry

    // A running stage keeps its length and target when the parameters change.
    StageEnvelope running = MakeEnvelope({0.01f, 0.01f, 0.5f, 0.01f, 0.0f, 0.0f, 0.0f});
    running.Trigger();
    running.Next();
    running.SetParams({1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(running.StageLength(), 10u);
    EXPECT_FLOAT_EQ(running.Next(), 0.2f);
    for (int i = 0; i < 8; ++i) running.Next();
    EXPECT_EQ(running.Stage(), EnvelopeStage::Decay);
    EXPECT_EQ(running.StageLength(), 1000u); // the decay entered with the new parameters

    // Retriggering rises from the current level.
    running.Trigger();
    EXPECT_GT(running.Next(), 0.99f);
}

TEST(StageEnvelope, SharedPowerRunsGiveEachEnvelopeItsOwnCurve) {
    // Envelopes that share one cache of power runs, against the same envelopes alone, bit for
    // bit. Two pairs are alike (the runs they share), the others differ in one curve, one time or
    // in when they start, and there are more distinct runs at a time than the cache holds.
    struct Case {
        EnvelopeParams params;
        int triggerAt, releaseAt;
    } cases[] = {
        {{0.05f, 0.08f, 0.3f, 0.06f, -0.35f, -0.55f, -0.55f}, 0, 150},
        {{0.05f, 0.08f, 0.3f, 0.06f, -0.35f, -0.55f, -0.55f}, 0, 150},
        {{0.05f, 0.08f, 0.3f, 0.06f, 0.6f, -0.55f, -0.55f}, 0, 150},
        {{0.05f, 0.09f, 0.3f, 0.06f, -0.35f, -0.55f, -0.55f}, 0, 150},
        {{0.05f, 0.08f, 0.3f, 0.06f, -0.35f, -0.55f, -0.55f}, 7, 150},
        {{0.04f, 0.07f, 0.0f, 0.05f, 0.2f, 0.9f, -0.8f}, 3, 120},
        {{0.04f, 0.07f, 0.0f, 0.05f, 0.2f, 0.9f, -0.8f}, 3, 120},
        {{0.02f, 0.2f, 0.5f, 0.03f, -1.0f, 1.0f, 0.4f}, 1, 90},
    };
    constexpr std::size_t kCount = std::size(cases);
    StagePowerCache cache;
    StageEnvelope shared[kCount];
    StageEnvelope alone[kCount];
    for (std::size_t i = 0; i < kCount; ++i) {
        shared[i] = MakeEnvelope(cases[i].params, 1000.0);
        alone[i] = MakeEnvelope(cases[i].params, 1000.0);
        shared[i].SharePowers(&cache);
    }
    for (int n = 0; n < 300; ++n) {
        for (std::size_t i = 0; i < kCount; ++i) {
            if (n == cases[i].triggerAt) {
                shared[i].Trigger();
                alone[i].Trigger();
            }
            if (n == cases[i].releaseAt) {
                shared[i].Release();
                alone[i].Release();
            }
            const float a = shared[i].Next();
            const float b = alone[i].Next();
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << "case " << i << " sample " << n;
        }
    }
}

TEST(StageEnvelope, CurvedStageFromItsTargetStaysThere) {
    // Sustain 0: the curved release runs from 0 to 0 and gives exactly 0 all along.
    StageEnvelope env = MakeEnvelope({0.002f, 0.003f, 0.0f, 0.02f, -0.4f, -0.6f, -0.9f});
    env.Trigger();
    for (int i = 0; i < 6; ++i)
        env.Next();
    ASSERT_EQ(env.Stage(), EnvelopeStage::Sustain);
    env.Release();
    EXPECT_EQ(env.StageLength(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(env.Next()), 0u) << i;
    EXPECT_FALSE(env.IsActive());
}

TEST(PanLaw, EqualPowerGains) {
    PanLaw pan;
    EXPECT_NEAR(pan.LeftGain(), 0.7071068f, 1e-7f);
    struct Case {
        float pan, left, right;
    } cases[] = {{0.0f, 0.7071068f, 0.7071068f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f},
                 {-7.0f, 1.0f, 0.0f},        {kNaN, 0.7071068f, 0.7071068f}};
    for (const Case& c : cases) {
        pan.Set(c.pan);
        EXPECT_NEAR(pan.LeftGain(), c.left, 1e-7f) << c.pan;
        EXPECT_NEAR(pan.RightGain(), c.right, 1e-7f) << c.pan;
    }
    pan.Set(0.5f);
    pan.Set(0.0f);
    EXPECT_EQ(pan.LeftGain(), PanLaw{}.LeftGain()); // the constructed centre is the computed one
    EXPECT_EQ(pan.RightGain(), PanLaw{}.RightGain());
    const float power = pan.LeftGain() * pan.LeftGain() + pan.RightGain() * pan.RightGain();
    EXPECT_NEAR(power, 1.0f, 1e-6f);
}

TEST(SoftDrive, NormalisedTanh) {
    SoftDrive drive;
    float l = 0.1f, r = -0.37f;
    for (const float amount : {0.0f, 1e-5f, -1.0f, kNaN}) {
        drive.Process(l, r, amount);
        EXPECT_EQ(l, 0.1f); // bit-exact: no stage runs
        EXPECT_EQ(r, -0.37f);
    }
    drive.Process(l, r, 1.0f);
    EXPECT_NEAR(l, std::tanh(1.1) / std::tanh(11.0), 1e-6);
    EXPECT_NEAR(r, -std::tanh(11.0 * 0.37) / std::tanh(11.0), 1e-6);

    float full = 1.0f, negative = -1.0f;
    drive.Process(full, negative, 0.4f);
    EXPECT_EQ(full, 1.0f);
    EXPECT_EQ(negative, -1.0f);
    EXPECT_EQ(drive.Gain(), 5.0f);

    float small = 1e-4f, other = 0.0f;
    drive.Process(small, other, 3.0f); // amounts above 1 act as 1
    EXPECT_NEAR(small, 1e-4 * 11.0 / std::tanh(11.0), 1e-9);
}

TEST(FastTanh, StaysWithinAFewUlpOfTheLibrary) {
    float worst = 0.0f;
    for (float x = -12.0f; x < 12.0f; x += 0.00037f) worst = std::max(worst, std::fabs(FastTanh(x) - std::tanh(x)));
    EXPECT_LT(worst, 4e-7f);
    EXPECT_EQ(FastTanh(0.0f), 0.0f);
    EXPECT_EQ(FastTanh(100.0f), -FastTanh(-100.0f));
    EXPECT_EQ(FastTanh(100.0f), 1.0f);
    EXPECT_TRUE(std::isnan(FastTanh(kNaN)));
    // Saturated from the saturation point on, past the square's overflow as well.
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : {fast_tanh_detail::kSaturation, 2e19f, 3e38f, inf}) {
        EXPECT_EQ(FastTanh(x), 1.0f) << x;
        EXPECT_EQ(FastTanh(-x), -1.0f) << x;
    }
#if KESTRUNE_HAS_FLOAT4
    for (float x = -9.0f; x < 9.0f; x += 0.0137f) {
        const Float4 lanes = FastTanh(Float4{x, -x, 0.5f * x, 100.0f});
        ASSERT_EQ(lanes[0], FastTanh(x)) << x;
        ASSERT_EQ(lanes[1], FastTanh(-x)) << x;
        ASSERT_EQ(lanes[2], FastTanh(0.5f * x)) << x;
        ASSERT_EQ(lanes[3], 1.0f);
    }
#endif
}

TEST(DcBlocker, RemovesDcAndFlushesTinyOutputs) {
    DcBlocker dc;
    dc.Prepare(48000.0, 5.0);
    EXPECT_FLOAT_EQ(dc.Coefficient(), static_cast<float>(std::exp(-2.0 * M_PI * 5.0 / 48000.0)));
    EXPECT_EQ(dc.Process(1.0f), 1.0f);
    float y = 1.0f;
    for (int i = 0; i < 48000; ++i) y = dc.Process(1.0f);
    EXPECT_LT(std::fabs(y), 1e-6f);

    dc.Reset();
    EXPECT_EQ(dc.Process(1e-21f), 0.0f);

    DcBlocker clamped;
    clamped.Prepare(100.0, 1000.0); // corner held to a tenth of the rate
    EXPECT_FLOAT_EQ(clamped.Coefficient(), static_cast<float>(std::exp(-2.0 * M_PI * 10.0 / 100.0)));
    clamped.Prepare(100.0, 0.0); // and to at least 0.1 Hz
    EXPECT_FLOAT_EQ(clamped.Coefficient(), static_cast<float>(std::exp(-2.0 * M_PI * 0.1 / 100.0)));
}

TEST(DelayLine, ReadsAndClamps) {
    DelayLine empty;
    EXPECT_EQ(empty.Read(5.0f), 0.0f);

    DelayLine line;
    line.Prepare(16);
    for (int i = 1; i <= 20; ++i) line.Write(static_cast<float>(i)); // wraps once; newest is 20
    struct Case {
        float delay, expected;
    } cases[] = {
        {1.0f, 20.0f},  {0.5f, 20.0f},   {-3.0f, 20.0f}, {kNaN, 20.0f}, {2.0f, 19.0f},
        {1.25f, 19.75f}, {13.0f, 8.0f},  {50.0f, 8.0f},  {12.5f, 8.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(line.Read(c.delay), c.expected) << c.delay;

    line.Clear();
    EXPECT_EQ(line.Read(1.0f), 0.0f);
    line.Write(3.0f);
    EXPECT_EQ(line.Read(1.0f), 3.0f);
    EXPECT_EQ(line.Length(), 16u);
}

TEST(Smoothers, TheTwoForms) {
    EXPECT_FLOAT_EQ(RetainCoefficient(0.005, 48000.0), static_cast<float>(std::exp(-1.0 / 240.0)));
    EXPECT_FLOAT_EQ(StepCoefficientForTime(0.005, 48000.0), static_cast<float>(1.0 - std::exp(-1.0 / 240.0)));
    EXPECT_FLOAT_EQ(StepCoefficientForCorner(2600.0, 48000.0),
                    static_cast<float>(1.0 - std::exp(-2.0 * M_PI * 2600.0 / 48000.0)));
    EXPECT_EQ(RetainToward(0.0f, 1.0f, 0.25f), 0.75f);
    EXPECT_EQ(StepToward(0.0f, 1.0f, 0.25f), 0.25f);

    RetainSmoother s{0.0f, 1.0f, RetainCoefficient(0.001, 1000.0)}; // one time constant per sample
    EXPECT_NEAR(s.Next(), 1.0f - std::exp(-1.0f), 1e-6f);
    for (int i = 0; i < 200; ++i) s.Next();
    EXPECT_EQ(s.current, 1.0f); // settles exactly on the target
}

// A slow smoother can stop a few rounding steps short of its target, where each step rounds back
// to the same value: Holds says so exactly when Next would give the current value again, which a
// renderer may then skip.
TEST(Smoothers, HoldsExactlyWhenTheNextStepChangesNothing) {
    RetainSmoother slow{0.0f, 1234.5f, RetainCoefficient(0.02, 96000.0)};
    bool stuckShort = false;
    for (int i = 0; i < 200000; ++i) {
        const bool holds = slow.Holds();
        const float before = slow.current;
        slow.Next();
        ASSERT_EQ(holds, std::bit_cast<std::uint32_t>(before) == std::bit_cast<std::uint32_t>(slow.current)) << i;
        if (holds) {
            stuckShort = slow.current != slow.target;
            break;
        }
    }
    EXPECT_TRUE(slow.Holds());
    EXPECT_TRUE(stuckShort); // where the skip matters: Settled never becomes true
    EXPECT_FALSE(slow.Settled());

    RetainSmoother zero{-0.0f, 0.0f, 0.5f}; // equal to the target but the step gives +0
    EXPECT_FALSE(zero.Holds());
    zero.Next();
    EXPECT_TRUE(zero.Holds());
    RetainSmoother moving{0.0f, 1.0f, 0.5f};
    EXPECT_FALSE(moving.Holds());
}

} // namespace
} // namespace kestrune::dsp
