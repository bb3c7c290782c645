/*
 * Holds the vector forms of the DSP helpers to their scalar forms, bit for bit.
 * ExpectLanesEqualScalar slides a window over a list of inputs, runs one generic function on the
 * whole vector and on each lane alone, and compares the two. The oscillator test instead gives a
 * BlepOscillator the phase, increment, width and state of one lane and compares what both read.
 * The last test holds the lane sign operations to std::fabs and std::copysign.
 */
#include "engine/dsp/BlepLanes.h"
#include "engine/dsp/BlepOscillator.h"
#include "engine/dsp/DspMath.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/Float4.h"
#include "engine/voice/CycleSine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

// Inputs where a lane form could part from the scalar one: signed zeros, the saturation point
// and its neighbours, infinities, NaN, tiny and huge values, and a sweep between.
std::vector<float> FloatInputs()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float k = fast_tanh_detail::kSaturation;
    std::vector<float> v = {0.0f, -0.0f, k, -k, std::nextafter(k, 0.0f), std::nextafter(-k, 0.0f),
                            inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-30f, -1e-30f,
                            std::numeric_limits<float>::denorm_min(), 3e38f, -3e38f};
    // The sweep runs from -10.34 to 10.34 in steps of 0.00517.
    for (int i = -2000; i <= 2000; ++i) v.push_back(i * 0.00517f);
    return v;
}

// Comparing bits tells -0.0 from 0.0, which == would call equal.
std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// fn of each lane of a vector against fn of that lane alone, over every input in every lane.
template <typename Scalar, typename Vector, typename Fn>
void ExpectLanesEqualScalar(const std::vector<Scalar>& inputs, Fn fn)
{
    constexpr int kWidth = sizeof(Vector) / sizeof(Scalar);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Vector x{};
        // The window moves on by one input per pass and wraps at the end of the list, so each
        // input visits each lane next to differing neighbours.
        for (int lane = 0; lane < kWidth; ++lane) x[lane] = inputs[(i + lane) % inputs.size()];
        const Vector y = fn(x);
        for (int lane = 0; lane < kWidth; ++lane) {
            // The same generic lambda takes a Scalar here and a Vector above, so overload
            // resolution picks the form under test.
            const Scalar expected = fn(x[lane]);
            // A NaN result need only be NaN in the lane too; its sign and payload bits may differ.
            if (std::isnan(expected))
                ASSERT_TRUE(std::isnan(y[lane])) << x[lane];
            else
                ASSERT_EQ(Bits(y[lane]), Bits(expected)) << x[lane];
        }
    }
}

TEST(LaneBlocks, EveryLaneOfAVectorIsTheScalarResultBitForBit)
{
    ExpectLanesEqualScalar<float, Float4>(FloatInputs(), [](auto x) { return FastTanh(x); });
    ExpectLanesEqualScalar<float, Float4>(FloatInputs(), [](auto x) { return FlushTiny(x); });

    std::vector<double> cycles = {0.0, -0.0, 0.25, -0.25, 0.5, -0.5, 0.75, 1e-300, -1e-300, 1e15, -1e15,
                                  std::numeric_limits<double>::quiet_NaN()};
    // Sweeps from -2.18 to 2.206 cycles, so whole cycles are crossed on both sides of zero.
    for (int i = -3000; i <= 3000; ++i) cycles.push_back(i * 0.000731 + 0.013);
    ExpectLanesEqualScalar<double, Double2>(cycles, [](auto x) { return SineOfCycles(x); });
}

// The oscillator's readers on two double lanes against BlepOscillator's scalar forms, over phases
// at and around the wrap, increments from none to the largest, and pulse widths at their limits.
TEST(LaneBlocks, OscillatorLanesAreTheScalarOscillatorBitForBit)
{
    using F2 = blep::FloatLanes<Double2>;
    const double increments[] = {0.0, 1e-9, 0.0017, 0.05, 0.3, 0.49};
    const float widths[] = {0.03f, 0.5f, 0.97f};
    for (const double dt : increments)
        for (const float width : widths)
            for (int i = 0; i < 400; ++i) {
                // Lane 0 climbs from 0 to 0.9975, while lane 1 starts at the last double below 1
                // and falls only to about 0.948, staying close to the wrap.
                const double phases[2] = {i / 400.0, std::nextafter(1.0, 0.0) - i * 0.00013};
                const Double2 t = {phases[0], phases[1]};
                // Lane 1 gets half the increment, so lanes that were swapped or shared would show.
                const Double2 inc = {dt, dt * 0.5};
                const F2 b = blep::PolyBlep(t, inc);
                const F2 saw = blep::Saw(t, b);
                const F2 pulse = blep::Pulse(t, inc, LaneSplat<Double2>(width), b);
                F2 state = {0.25f, -1.0f};
                const F2 triangle = blep::TriangleFrom(inc, pulse, state);
                const Double2 next = blep::Advance(t, inc);
                for (int lane = 0; lane < 2; ++lane) {
                    BlepOscillator osc;
                    // At a sample rate of 1 the frequency is the phase increment itself.
                    osc.SetSampleRate(1.0);
                    osc.SetFrequency(inc[lane]);
                    osc.SetPulseWidth(width);
                    osc.SetLaneState(phases[lane], lane == 0 ? 0.25f : -1.0f);
                    ASSERT_EQ(Bits(saw[lane]), Bits(osc.Saw())) << phases[lane] << " " << inc[lane];
                    ASSERT_EQ(Bits(pulse[lane]), Bits(osc.Pulse())) << phases[lane] << " " << inc[lane];
                    ASSERT_EQ(Bits(triangle[lane]), Bits(osc.Triangle())) << phases[lane];
                    ASSERT_EQ(Bits(state[lane]), Bits(osc.TriangleState())) << phases[lane];
                    // Advance comes last because the readers above must see the phase the lanes
                    // were read at.
                    osc.Advance();
                    ASSERT_EQ(Bits(next[lane]), Bits(osc.Phase())) << phases[lane] << " " << inc[lane];
                }
            }
}

TEST(LaneBlocks, SignOperationsMatchTheLibrary)
{
    for (const float x : FloatInputs()) {
        const Float4 v = LaneSplat<Float4>(x);
        const Float4 s = LaneSplat<Float4>(-x);
        EXPECT_EQ(Bits(LaneAbs(v)[1]), Bits(std::fabs(x)));
        // The sign source is -x, so the sign has to flip for each input, zeros included.
        EXPECT_EQ(Bits(LaneCopySign(v, s)[2]), Bits(std::copysign(x, -x)));
    }
}

} // namespace
} // namespace kestrune::dsp
