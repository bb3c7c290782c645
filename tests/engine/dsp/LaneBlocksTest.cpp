/*
 * Checks that the vectorised oscillator, filter, tanh and sine blocks give the same bits as their
 * one-lane forms on the targets the processor supports. Each test builds input rows padded to
 * whole vectors, runs them through the RunX wrappers and then recomputes element i alone with a
 * fresh scalar object or function. The fixture narrows the allowed SIMD targets to one at a time,
 * which steers the wrappers' dispatch, and puts the former set back afterwards. The last test goes
 * through VoiceFilter itself and compares a pair processed together with two filters processed
 * singly.
 */
#include "engine/dsp/BlepOscillator.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/StateVariableFilter.h"
#include "engine/dsp/VoiceFilter.h"
#include "engine/voice/CycleSine.h"
#include "tests/engine/dsp/LaneBlocksTargets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using lane_blocks_test::kLaneBlockStep;

// Comparing bits tells +0 from -0, which == on floats would not.
std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Equal bits, or both NaN.
template <typename T>
bool Same(T a, T b)
{
    // NaN is matched by kind only, since its sign and payload may differ between a vector and a
    // scalar operation.
    return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

// Pads to whole vectors of the widest target by repeating the first entries.
template <typename T>
std::vector<T> Padded(std::vector<T> v)
{
    // Taken before the loop, so the index wraps over the original entries while v grows. The 4019
    // values of FloatInputs leave 3 over a multiple of 16, so the first 13 are repeated to reach
    // 4032. An empty v skips the loop, and with it the division by zero.
    const std::size_t size = v.size();
    for (std::size_t i = 0; v.size() % kLaneBlockStep != 0; ++i)
        v.push_back(v[i % size]);
    return v;
}

// Where a lane form could part from the one-lane one: signed zeros, the tanh saturation point
// and its neighbours, the flush threshold, infinities, NaN, tiny and huge values, and a sweep.
std::vector<float> FloatInputs()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float k = fast_tanh_detail::kSaturation;
    std::vector<float> v = {0.0f, -0.0f, k, -k, std::nextafter(k, 0.0f), std::nextafter(-k, 0.0f), inf, -inf,
                            std::numeric_limits<float>::quiet_NaN(), 1e-20f, -1e-20f, std::nextafter(1e-20f, 0.0f),
                            -std::nextafter(1e-20f, 0.0f), 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min(),
                            3e38f, -3e38f};
    // Covers about -10.34 to 10.34 in steps of 0.00517.
    for (int i = -2000; i <= 2000; ++i)
        v.push_back(static_cast<float>(i) * 0.00517f);
    return Padded(v);
}

// A deterministic spread of values in -range .. range.
std::vector<float> Spread(std::size_t n, float range, std::uint32_t seed)
{
    std::vector<float> v(n);
    for (float& x : v) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform and
        // a failing index can be reproduced.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; divided by 2^23 they give 0 up to just under 2,
        // then -1 up to just under 1. Seed 7 with range 11 steps to 1025555898, whose top bits are
        // 4006077, giving about -5.75.
        x = range * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// Runs a filter's lane block over input rows `in`, giving five output rows.
template <std::size_t Inputs, typename Run>
std::vector<std::vector<float>> FiveOutputs(const std::vector<float> (&in)[Inputs], Run run)
{
    // The first row sets the length for all, so the other rows must be at least as long.
    const std::size_t n = in[0].size();
    std::vector<std::vector<float>> out(5, std::vector<float>(n));
    const float* inputs[Inputs];
    float* outputs[5];
    for (std::size_t k = 0; k < Inputs; ++k)
        inputs[k] = in[k].data();
    for (int k = 0; k < 5; ++k)
        outputs[k] = out[k].data();
    run(inputs, n, outputs);
    return out;
}

// Every test runs on each target this processor supports.
class LaneBlocks : public testing::Test {
protected:
    // Saved here and restored in TearDown, which runs even when a check has failed, so a
    // restriction never leaks into later tests.
    void SetUp() override { allowed_ = AllowedSimdTargets(); }
    void TearDown() override { RestrictSimdTargets(allowed_); }

    template <typename Check>
    void OnEveryTarget(Check check)
    {
        // The targets are bits of a mask: t & -t picks the lowest set bit and t &= t - 1 clears
        // it. A mask of 12 gives 4, then 8, then stops at 0.
        for (std::int64_t t = SupportedSimdTargets(); t != 0; t &= t - 1) {
            const std::int64_t target = t & -t;
            RestrictSimdTargets(target);
            SCOPED_TRACE(hwy::TargetName(target));
            // A failed ASSERT inside check returns from that lambda only, so the loop still goes
            // on to the remaining targets.
            check();
        }
    }

    std::int64_t allowed_ = 0;
};

TEST_F(LaneBlocks, TanhFlushAndDriveLanesAreTheScalarFormsBitForBit)
{
    const std::vector<float> x = FloatInputs();
    const std::size_t n = x.size();
    std::vector<float> gain = Spread(n, 11.0f, 7), tanhGain(n);
    // DriveShape takes the tanh of the gain ready-made, so both forms must get the same value,
    // computed from the same gain.
    for (std::size_t i = 0; i < n; ++i)
        tanhGain[i] = FastTanh(gain[i]);
    OnEveryTarget([&] {
        std::vector<float> tanh(n), flush(n), drive(n);
        lane_blocks_test::RunFloatBlocks(x.data(), gain.data(), tanhGain.data(), n, tanh.data(), flush.data(),
                                         drive.data());
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(Same(tanh[i], FastTanh(x[i]))) << x[i];
            ASSERT_TRUE(Same(flush[i], FlushTiny(x[i]))) << x[i];
            ASSERT_TRUE(Same(drive[i], DriveShape(x[i], gain[i], tanhGain[i]))) << x[i] << " " << gain[i];
        }
    });
}

TEST_F(LaneBlocks, SineLanesAreTheScalarSineBitForBit)
{
    // Signed zeros, quarter points, values next to zero, whole cycle counts far beyond 32-bit
    // integers, and NaN; the sweep then adds about -2.18 to 2.21 cycles, so negative and multiple
    // turns are covered.
    std::vector<double> cycles = {0.0,    -0.0,    0.25, -0.25, 0.5, -0.5, 0.75, 1e-300, -1e-300, 1e15, -1e15,
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = -3000; i <= 3000; ++i)
        cycles.push_back(i * 0.000731 + 0.013);
    cycles = Padded(cycles);
    OnEveryTarget([&] {
        std::vector<double> sine(cycles.size());
        lane_blocks_test::RunSine(cycles.data(), cycles.size(), sine.data());
        for (std::size_t i = 0; i < cycles.size(); ++i)
            ASSERT_TRUE(Same(sine[i], SineOfCycles(cycles[i]))) << cycles[i];
    });
}

// The oscillator's readers against BlepOscillator (and the voices' cycle sine) over phases at
// and around the wrap, increments from none to the largest, and pulse widths at their limits.
TEST_F(LaneBlocks, OscillatorLanesAreTheScalarOscillatorBitForBit)
{
    std::vector<double> phase, increment, width;
    std::vector<float> triangleIn;
    for (const double dt : {0.0, 1e-9, 0.0017, 0.05, 0.3, 0.49})
        for (const float w : {0.03f, 0.5f, 0.97f})
            for (int i = 0; i < 200; ++i) {
                // Even i spread over 0 to 0.99; odd i crowd below the wrap, from about 0.99987 at
                // i = 1 to 0.97413 at i = 199. With an increment of 0.0017, the odd i up to 13 lie
                // within one increment of the wrap.
                phase.push_back(i % 2 == 0 ? i / 200.0 : std::nextafter(1.0, 0.0) - i * 0.00013);
                increment.push_back(dt);
                width.push_back(w);
                // Mixes a fixed state with a ramp from -0.99 to 0.99, so neighbouring lanes hold
                // different states and a mix-up of lanes shows.
                triangleIn.push_back(i % 3 == 0 ? 0.25f : -1.0f + i * 0.01f);
            }
    phase = Padded(phase), increment = Padded(increment), width = Padded(width), triangleIn = Padded(triangleIn);
    const std::size_t n = phase.size();
    OnEveryTarget([&] {
        // The triangle state is copied afresh for each target because RunOscillator overwrites it;
        // without the copy, the second target would start from the first one's results.
        std::vector<float> saw(n), pulse(n), triangleOut(n), triangle = triangleIn, sine(n);
        std::vector<double> next(n);
        lane_blocks_test::RunOscillator(phase.data(), increment.data(), width.data(), n, saw.data(), pulse.data(),
                                        triangleOut.data(), triangle.data(), sine.data(), next.data());
        for (std::size_t i = 0; i < n; ++i) {
            BlepOscillator osc;
            // At a sample rate of 1, the frequency in cycles per second is the phase increment
            // itself.
            osc.SetSampleRate(1.0);
            osc.SetFrequency(increment[i]);
            osc.SetPulseWidth(static_cast<float>(width[i]));
            osc.SetLaneState(phase[i], triangleIn[i]);
            const std::string where = std::to_string(phase[i]) + " " + std::to_string(increment[i]);
            ASSERT_TRUE(Same(saw[i], osc.Saw())) << where;
            ASSERT_TRUE(Same(pulse[i], osc.Pulse())) << where;
            ASSERT_TRUE(Same(triangleOut[i], osc.Triangle())) << where;
            // Read after Triangle(), to match the lanes, which store the state after TriangleFrom.
            ASSERT_TRUE(Same(triangle[i], osc.TriangleState())) << where;
            ASSERT_TRUE(Same(sine[i], static_cast<float>(SineOfCycles(phase[i])))) << where;
            // Comes last, since the readers above must see the phase the lanes were given.
            osc.Advance();
            ASSERT_TRUE(Same(next[i], osc.Phase())) << where;
        }
    });
}

TEST_F(LaneBlocks, StateVariableLanesAreTheScalarFilterBitForBit)
{
    // Only the first row is filled here; the others start empty and must get n values before
    // FiveOutputs takes their pointers.
    std::vector<float> in[7] = {FloatInputs()};
    const std::size_t n = in[0].size();
    in[1] = Spread(n, 2.0f, 11);
    in[2] = Spread(n, 2.0f, 12);
    // The values cycle through -1e-21, 1e-21 and 0 (i = 0, 5, 10), each smaller in magnitude than
    // the 1e-20 around which FloatInputs probes the flush.
    for (std::size_t i = 0; i < n; i += 5)
        in[1][i] = 1e-21f * static_cast<float>(i % 3) - 1e-21f; // states that flush
    // The coefficients are arbitrary numbers, not those of a designed filter: a single step is
    // compared, so only the arithmetic has to agree.
    for (int k = 3; k < 7; ++k)
        in[k] = Spread(n, k == 6 ? 2.0f : 1.0f, 20 + k);
    OnEveryTarget([&] {
        const auto out = FiveOutputs(in, lane_blocks_test::RunSvf);
        for (std::size_t i = 0; i < n; ++i) {
            StateVariableFilter svf;
            // The k row is last among the inputs but goes ahead of a1, a2 and a3 here.
            svf.CopyCoefficients({0.0f, in[6][i], in[3][i], in[4][i], in[5][i]});
            svf.SetLaneState(in[1][i], in[2][i]);
            const SvfOutputs y = svf.Process(in[0][i]);
            ASSERT_TRUE(Same(out[0][i], y.band)) << i;
            ASSERT_TRUE(Same(out[1][i], y.low)) << i;
            ASSERT_TRUE(Same(out[2][i], y.high)) << i;
            ASSERT_TRUE(Same(out[3][i], svf.State1())) << i;
            ASSERT_TRUE(Same(out[4][i], svf.State2())) << i;
        }
    });
}

TEST_F(LaneBlocks, LadderLanesAreTheOneLaneLadderBitForBit)
{
    std::vector<float> in[11] = {FloatInputs()};
    const std::size_t n = in[0].size();
    // One range per input row. Rows 0 and 3 are not spreads: row 0 is FloatInputs, and row 3 is
    // filled below.
    const float ranges[11] = {0.0f, 4.0f, 0.5f, 0.0f, 0.5f, 4.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int k = 1; k < 11; ++k)
        in[k] = Spread(n, ranges[k], 40 + k);
    // Row 3 must be the tanh of the bias in row 2, so it is derived rather than drawn.
    for (std::size_t i = 0; i < n; ++i)
        in[3][i] = FastTanh(in[2][i]);
    for (std::size_t i = 0; i < n; i += 7)
        in[7][i] = in[10][i] = 1e-21f; // stages that flush
    OnEveryTarget([&] {
        const auto out = FiveOutputs(in, lane_blocks_test::RunLadder);
        for (std::size_t i = 0; i < n; ++i) {
            using lane1::Of;
            // The reference is the same LadderRun on a one-lane vector type, so this checks that
            // the result does not depend on the width. The fields follow the order of the input
            // rows.
            lane1::lane::LadderLanes<lane1::F1> v{Of(in[0][i]), Of(in[1][i]), Of(in[2][i]), Of(in[3][i]),
                                                  Of(in[4][i]), Of(in[5][i]), Of(in[6][i]), Of(in[7][i]),
                                                  Of(in[8][i]), Of(in[9][i]), Of(in[10][i])};
            lane1::lane::LadderRun(lane1::F1(), v);
            const float expected[5] = {lane1::Value(v.x), lane1::Value(v.s1), lane1::Value(v.s2), lane1::Value(v.s3),
                                       lane1::Value(v.s4)};
            for (int k = 0; k < 5; ++k)
                ASSERT_TRUE(Same(out[k][i], expected[k])) << i << " output " << k;
        }
    });
}

// A stereo pair of voice filters in one call equals the two filters run apart, for every model and
// mode, through cutoff sweeps and tiny tails.
TEST_F(LaneBlocks, FilterPairsAreTheTwoFiltersRunApart)
{
    const std::vector<float> l = Spread(600, 1.0f, 91), r = Spread(600, 1.0f, 92);
    OnEveryTarget([&] {
        for (const FilterModel model : {FilterModel::Multimode, FilterModel::Ladder})
            for (const FilterMode mode : {FilterMode::LowPass, FilterMode::BandPass, FilterMode::HighPass, FilterMode::Notch}) {
                // New filters for each model and mode, so no state passes from one combination to
                // the next.
                VoiceFilter pairLeft, pairRight, left, right;
                for (VoiceFilter* f : {&pairLeft, &pairRight, &left, &right}) {
                    f->Prepare(96000.0);
                    f->Reset(model, mode);
                }
                for (std::size_t i = 0; i < l.size(); ++i) {
                    // Rises from 200 to 9170 over 300 samples, then starts again as the resonance
                    // jumps to 0.95. The right filter gets 1.1 times the cutoff, so swapped or
                    // shared coefficients would show.
                    const float cutoff = 200.0f + 30.0f * static_cast<float>(i % 300);
                    const float resonance = i < 300 ? 0.3f : 0.95f;
                    pairLeft.SetParams(cutoff, resonance, 0.4f, model, mode);
                    pairRight.SetParams(cutoff * 1.1f, resonance, 0.4f, model, mode);
                    left.SetParams(cutoff, resonance, 0.4f, model, mode);
                    right.SetParams(cutoff * 1.1f, resonance, 0.4f, model, mode);
                    const float scale = i < 500 ? 1.0f : 1e-19f; // tails that flush
                    // ProcessPair writes its results over a and b, so the single filters below are
                    // fed from l and r again.
                    float a = l[i] * scale, b = r[i] * scale;
                    VoiceFilter::ProcessPair(pairLeft, pairRight, a, b);
                    ASSERT_TRUE(Same(a, left.Process(l[i] * scale))) << i;
                    ASSERT_TRUE(Same(b, right.Process(r[i] * scale))) << i;
                }
            }
    });
}

} // namespace
} // namespace kestrune::dsp
