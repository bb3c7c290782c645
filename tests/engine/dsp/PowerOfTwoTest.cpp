// The cutoffs' power of two: within one float step of 2^x (computed in double and rounded once)
// over the range of floats, with the edges the library exp2f gives, and its runs in lanes the
// plain function bit for bit on every target.
#include "engine/dsp/PowerOfTwo.h"
#include "engine/dsp/SimdTargets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

std::uint32_t Bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// Exponents over the whole finite result range in fine steps, the edges (overflow at 128, the
// subnormal results, the -1000 hold) and the specials.
std::vector<float> Exponents()
{
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> x = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 127.0f, std::nextafter(128.0f, 0.0f), 128.0f, 129.0f,
                            -126.0f, -140.5f, -149.0f, -150.0f, -151.0f, -999.9f, -1000.0f, -1001.0f, -1e30f,
                            1e30f, infinity, -infinity, std::numeric_limits<float>::quiet_NaN()};
    for (float e = -160.0f; e < 130.0f; e += 0.0037f)
        x.push_back(e);
    for (float e = 1e-7f; e < 1.0f; e *= 1.001f) { // near 0, where the cutoffs mostly sit
        x.push_back(e);
        x.push_back(-e);
    }
    return x;
}

TEST(PowerOfTwo, IsWithinOneFloatStepOfTheRoundedPower)
{
    for (const float x : Exponents()) {
        const float p = PowerOfTwo(x);
        if (std::isnan(x)) {
            EXPECT_TRUE(std::isnan(p));
            continue;
        }
        const float exact = static_cast<float>(std::exp2(static_cast<double>(x)));
        if (std::isinf(exact) || exact == 0.0f) {
            ASSERT_EQ(Bits(p), Bits(exact)) << x;
            continue;
        }
        ASSERT_TRUE(p == exact || p == std::nextafter(exact, 0.0f) || p == std::nextafter(exact, 2.0f * exact))
            << x << ": " << p << " against " << exact;
        // The library's float exp2 agrees to the same step.
        const float library = std::exp2(x);
        ASSERT_LE(std::fabs(p - library), std::fabs(std::nextafter(library, 2.0f * library) - library)) << x;
    }
    EXPECT_EQ(PowerOfTwo(0.0f), 1.0f);
    EXPECT_EQ(PowerOfTwo(-0.0f), 1.0f);
    EXPECT_EQ(PowerOfTwo(10.0f), 1024.0f);
    EXPECT_EQ(PowerOfTwo(-3.0f), 0.125f);
}

// Every count from 0 (the tails of every lane width), in place and apart, on every target.
TEST(PowerOfTwo, RunsInLanesAreThePlainPowersOnEveryTarget)
{
    const std::vector<float> x = Exponents();
    std::vector<float> expected(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        expected[k] = PowerOfTwo(x[k]);
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t targets = SupportedSimdTargets(); targets != 0; targets &= targets - 1) {
        const std::int64_t target = targets & -targets;
        RestrictSimdTargets(target);
        for (std::uint32_t n = 0; n <= 40; ++n) {
            std::vector<float> out(n + 1, -7.0f);
            PowersOfTwo(x.data(), out.data(), n);
            for (std::uint32_t k = 0; k < n; ++k)
                ASSERT_EQ(Bits(out[k]), Bits(expected[k])) << x[k] << " count " << n << " target " << target;
            ASSERT_EQ(out[n], -7.0f) << "wrote past the count " << n << " on target " << target;
        }
        std::vector<float> run = x;
        PowersOfTwo(run.data(), run.data(), static_cast<std::uint32_t>(run.size()));
        for (std::size_t k = 0; k < x.size(); ++k)
            ASSERT_EQ(Bits(run[k]), Bits(expected[k])) << x[k] << " in place on target " << target;
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
