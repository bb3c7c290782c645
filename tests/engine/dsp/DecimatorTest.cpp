/*
 * Tests the decimator by pushing `factor` input samples for each output read, the calling pattern
 * its users need to follow. Coefficients are checked directly for sum and symmetry, and the
 * frequency response is measured by running sines through the filter.
 */
#include "engine/dsp/Decimator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::dsp {
namespace {

TEST(Decimator, FactorsAndTapCounts) {
    // Factors are held to 1 through 4: 0 acts as 1 and 9 as 4.
    struct Case {
        std::uint32_t factor, expectedFactor, taps;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 31}, {3, 3, 47}, {4, 4, 47}, {9, 4, 47}};
    for (const Case& c : cases) {
        Decimator d;
        d.Prepare(c.factor);
        EXPECT_EQ(d.Factor(), c.expectedFactor) << c.factor;
        EXPECT_EQ(d.TapCount(), c.taps) << c.factor;
    }
}

TEST(Decimator, UnityDcGainAndConstantPassesOnceFull) {
    for (const std::uint32_t factor : {2u, 4u}) {
        Decimator d;
        d.Prepare(factor);
        double sum = 0.0;
        for (std::uint32_t k = 0; k < d.TapCount(); ++k) sum += d.Coefficient(k);
        EXPECT_NEAR(sum, 1.0, 1e-6) << factor;
        // Linear phase: the windowed sinc is symmetric about its centre.
        for (std::uint32_t k = 0; k < d.TapCount(); ++k)
            EXPECT_NEAR(d.Coefficient(k), d.Coefficient(d.TapCount() - 1 - k), 1e-7f);

        // By the time outputs are compared, more samples have gone in than there are taps, so no
        // zero from the initial history is left in the sum.
        for (std::uint32_t i = 0; i < d.TapCount() + 5; ++i) {
            for (std::uint32_t j = 0; j < factor; ++j) d.Push(0.625f);
            if (i >= d.TapCount()) {
                EXPECT_FLOAT_EQ(d.Output(), 0.625f) << factor << " " << i;
            }
        }
        // Filling the history gives the settled output at once, without pushing any samples.
        d.FillHistory(-0.3f);
        EXPECT_FLOAT_EQ(d.Output(), -0.3f);
        d.Reset();
        EXPECT_EQ(d.Output(), 0.0f);
    }
}

TEST(Decimator, FactorOnePassesTheNewestSample) {
    Decimator d;
    d.Prepare(1);
    for (const float x : {0.5f, -2.0f, 7.25f}) {
        d.Push(x);
        EXPECT_EQ(d.Output(), x);
    }
}

// Output amplitude (RMS times sqrt 2) for a unit sine at `cyclesPerInputSample`, once settled.
float SineGain(std::uint32_t factor, double cyclesPerInputSample) {
    Decimator d;
    d.Prepare(factor);
    double power = 0.0;
    // Counts input samples across outputs, so the sine's phase runs on without a jump between
    // groups.
    std::uint64_t n = 0;
    constexpr int kSettle = 100, kMeasure = 1000;
    for (int i = 0; i < kSettle + kMeasure; ++i) {
        for (std::uint32_t j = 0; j < factor; ++j, ++n) d.Push(static_cast<float>(std::sin(2.0 * M_PI * cyclesPerInputSample * n)));
        const double y = d.Output();
        if (i >= kSettle) power += y * y;
    }
    return static_cast<float>(std::sqrt(2.0 * power / kMeasure));
}

TEST(Decimator, PassesTheBandAndStopsWhatWouldAlias) {
    // In units of the output rate: 0.1 passes, above 0.55 folds back and must be gone.
    for (const std::uint32_t factor : {2u, 4u}) {
        EXPECT_NEAR(SineGain(factor, 0.1 / factor), 1.0f, 0.01f) << factor;
        // 0.7 of the output rate would fold back to 0.3, inside the band. 0.45 of the input rate
        // is 0.9 or 1.8 of the output rate, which would fold to 0.1 or 0.2.
        EXPECT_LT(SineGain(factor, 0.7 / factor), 1e-3f) << factor;
        EXPECT_LT(SineGain(factor, 0.45), 1e-3f) << factor;
    }
}

} // namespace
} // namespace kestrune::dsp
