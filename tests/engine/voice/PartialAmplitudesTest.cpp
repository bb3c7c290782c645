#include "engine/voice/PartialAmplitudes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

namespace kestrune::dsp::partial_amplitudes {
namespace {

// The vector build against the plain build: the same amplitudes and wide amplitudes bit for bit, with and without the variation, for balances that favour odd or even
// harmonics and slopes that make the later partials tiny.
TEST(PartialAmplitudes, VectorBuildMatchesThePlainBuild)
{
    constexpr std::uint32_t kCount = 48;
    struct Case {
        bool varied;
        double shimmer;
        double oddEven;
        double slope;
    };
    const Case cases[] = {{false, 0.0, 0.0, 1.0}, {false, 0.0, 0.8, 2.5}, {true, 0.3, -0.6, 0.05},
                          {true, 1.0, 1.0, 4.0},  {true, -0.7, 0.25, 1.3}};
    double sines[kCount];
    double powers[kCount];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shimmer " << c.shimmer << " odd/even " << c.oddEven << " slope "
                                        << c.slope << (c.varied ? "" : ", no variation"));
        for (std::uint32_t i = 0; i < kCount; ++i) {
            sines[i] = std::sin(421.0 + (i + 1) * 12.9898);
            powers[i] = std::pow(i + 1.0, c.slope);
        }
        const AmplitudeInputs in{c.varied ? sines : nullptr, c.shimmer, 1.0 + c.oddEven * 0.75,
                                 1.0 - c.oddEven * 0.75, powers, kCount};
        float amplitudes[2][kCount];
        double wide[2][kCount];
        Choose(true)(in, amplitudes[0], wide[0]);
        Choose(false)(in, amplitudes[1], wide[1]);
        EXPECT_EQ(std::memcmp(amplitudes[0], amplitudes[1], sizeof amplitudes[0]), 0);
        EXPECT_EQ(std::memcmp(wide[0], wide[1], sizeof wide[0]), 0);
        // Weighed in parts, as far as the partials that render, with the wide values alone: the
        // same values on both builds, and nothing past the last part written.
        for (const bool vectors : {true, false}) {
            double parts[kCount];
            std::fill(std::begin(parts), std::end(parts), -5.0);
            for (const std::uint32_t end : {8u, 24u, 40u}) {
                AmplitudeInputs part = in;
                part.from = end == 8 ? 0 : end - 16;
                part.count = end;
                Choose(vectors)(part, nullptr, parts);
            }
            EXPECT_EQ(std::memcmp(parts, wide[0], 40 * sizeof(double)), 0) << (vectors ? "vectors" : "plain");
            for (std::uint32_t i = 40; i < kCount; ++i)
                EXPECT_EQ(parts[i], -5.0) << "partial " << i;
        }
        // The odd/even balance lands on the right harmonics: harmonic 1 takes the odd weight.
        if (!c.varied) {
            for (std::uint32_t i = 0; i < kCount; ++i)
                EXPECT_NEAR(amplitudes[0][i] * powers[i], i % 2 == 0 ? in.oddWeight : in.evenWeight, 1e-6)
                    << "partial " << i;
        }
        for (std::uint32_t i = 0; i < kCount; ++i)
            EXPECT_EQ(wide[0][i], static_cast<double>(amplitudes[0][i])) << "partial " << i;
    }
}

} // namespace
} // namespace kestrune::dsp::partial_amplitudes
