#include "engine/dsp/SimdTargets.h"
#include "engine/dsp/StagePowers.h"
#include "tests/engine/dsp/StagePowerKey.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrune::dsp {
namespace {

// One float step apart at most (the same sign and both finite).
bool WithinOneStep(float a, float b)
{
    const auto ia = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(a));
    const auto ib = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(b));
    return std::fabs(a - b) == 0.0f || (std::signbit(a) == std::signbit(b) && std::llabs(ia - ib) <= 1);
}

// The powers are powf's within one float step, for curves both ways, short and long stages and
// runs that start anywhere, and every SIMD target gives the same bits as the lowest build.
TEST(StagePowers, ArePowfsOnEveryTargetAlike)
{
    const StagePowerKey cases[] = {{1, 48000, 3.0f, 32},     {0, 7, 0.25f, 7},        {100, 131, 8.0f, 31},
                          {47990, 48000, 0.5f, 10}, {5, 1000000, 1.7f, 32}, {1, 3, 40.0f, 2},
                          {17, 96000, 0.02f, 19},   {1, 96000, 0.42f, kMaxStagePowers}};
    const std::int64_t allowed = AllowedSimdTargets();
    for (const StagePowerKey& c : cases) {
        float reference[kMaxStagePowers] = {};
        RestrictSimdTargets(LowestSimdTarget());
        StagePowers(c.firstDone, c.length, c.exponent, reference, c.n);
        for (std::uint32_t k = 0; k < c.n; ++k) {
            const float x = static_cast<float>(static_cast<double>(c.firstDone + k) / static_cast<double>(c.length));
            EXPECT_TRUE(WithinOneStep(reference[k], std::pow(x, c.exponent)))
                << "done " << c.firstDone + k << " of " << c.length << ", exponent " << c.exponent;
        }
        for (std::int64_t t = allowed; t != 0; t &= t - 1) {
            RestrictSimdTargets(t & -t);
            float powers[kMaxStagePowers] = {};
            StagePowers(c.firstDone, c.length, c.exponent, powers, c.n);
            EXPECT_EQ(std::memcmp(powers, reference, sizeof powers), 0) << "target " << (t & -t);
        }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
