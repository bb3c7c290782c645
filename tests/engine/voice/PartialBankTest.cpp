#include "engine/dsp/SimdTargets.h"
#include "engine/voice/CycleSine.h"
#include "engine/voice/PartialBank.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace kestrune::dsp {
namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(CycleSine, MatchesTheLibrarySineToDoublePrecision)
{
    // Phases of oscillators and partials: a few cycles either side of 0.
    for (int i = -3000; i <= 3000; ++i) {
        const double cycles = i * 0.000731 + 0.013;
        const double expected = std::sin(kTwoPi * cycles);
        ASSERT_NEAR(SineOfCycles(cycles), expected, 2e-15) << cycles;
        ASSERT_EQ(static_cast<float>(SineOfCycles(cycles)), static_cast<float>(expected)) << cycles;
    }
    // Deep phase modulation reaches many cycles; there the product 2 pi x itself rounds.
    for (int i = -1000; i <= 1000; ++i) {
        const double cycles = i * 0.0931 + 0.5;
        ASSERT_NEAR(SineOfCycles(cycles), std::sin(kTwoPi * cycles), 1e-13) << cycles;
    }
#if KESTRUNE_HAS_DOUBLE2
    const Double2 pair = SineOfCycles(Double2{0.125, -0.3});
    EXPECT_EQ(pair[0], SineOfCycles(0.125));
    EXPECT_EQ(pair[1], SineOfCycles(-0.3));
#endif
}

// The recurrence against partials computed the direct way: phase = frac(phase + f / rate) and
// the library sine of each phase, over retunings, a partial count that moves and long runs.
TEST(PartialBank, FollowsDirectSinesToFloatPrecision)
{
    constexpr double rate = 96000.0;
    double ratios[PartialBank::kPartials];
    double amplitudes[PartialBank::kPartials];
    for (int i = 0; i < PartialBank::kPartials; ++i) {
        ratios[i] = (0.3 * i * i * 0.0008 + 1.0) * (i + 1);
        amplitudes[i] = 1.0 / (i + 1);
    }
    PartialBank bank;
    bank.ResetPhases();
    double phases[PartialBank::kPartials] = {};
    double fundamental = 220.0;
    for (int n = 0; n < 30000; ++n) {
        if (n % 5000 == 2500)
            fundamental *= 1.37; // pushes high partials past the band limit and back
        if (n % 5000 == 0)
            fundamental = 220.0 + n * 0.01;
        bank.Tune(fundamental, ratios, rate);
        const std::uint32_t count = std::min<std::uint32_t>(bank.BelowLimit(), n % 7000 < 3500 ? 48 : 30);
        double expected = 0.0;
        for (std::uint32_t i = 0; i < count; ++i) {
            expected += std::sin(kTwoPi * phases[i]) * amplitudes[i];
            const double p = phases[i] + fundamental * ratios[i] / rate;
            phases[i] = p - std::floor(p);
        }
        const double sum = bank.Next(count, amplitudes, true);
        ASSERT_NEAR(sum, expected, 1e-11) << "sample " << n;
        for (int i = 0; i < PartialBank::kPartials; ++i)
            ASSERT_EQ(bank.Phase(i), phases[i]) << "partial " << i << " sample " << n;
    }
}

// The AVX2 step against the plain two-lane code: the same sums and phases bit for bit, for partial
// counts around every multiple of four, silent and sounding, across retunings.
TEST(PartialBank, Avx2StepMatchesThePlainCode)
{
    constexpr double rate = 96000.0;
    double ratios[PartialBank::kPartials];
    double amplitudes[PartialBank::kPartials];
    for (int i = 0; i < PartialBank::kPartials; ++i) {
        ratios[i] = (0.002 * i + 1.0) * (i + 1);
        amplitudes[i] = (i % 3 == 0 ? -0.7 : 1.0) / (i + 1);
    }
    struct Case {
        std::uint32_t count;
        bool sounding;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {7, true},
                          {8, true}, {13, true}, {24, true}, {46, true}, {47, true}, {48, true}, {48, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " partials" << (c.sounding ? "" : ", silent"));
        PartialBank wide;
        PartialBank plain;
        plain.UseAvx2(false);
        for (PartialBank* bank : {&wide, &plain})
            bank->ResetPhases();
        for (int n = 0; n < 3000; ++n) {
            const double fundamental = n < 1500 ? 110.0 : 110.0 + 0.05 * n;
            wide.Tune(fundamental, ratios, rate);
            plain.Tune(fundamental, ratios, rate);
            const std::uint32_t count = std::min(c.count, wide.BelowLimit());
            const double a = wide.Next(count, amplitudes, c.sounding);
            const double b = plain.Next(count, amplitudes, c.sounding);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sample " << n << ": " << a << " " << b;
            for (int i = 0; i < PartialBank::kPartials; ++i)
                ASSERT_EQ(wide.Phase(i), plain.Phase(i)) << "partial " << i << " sample " << n;
        }
    }
}

// Runs of samples against one sample at a time: the same sums and phases bit for bit on the
// vector and plain builds, for runs shorter and longer than a step's run, runs across reseeds,
// retunings between runs, partial counts around every multiple of four, silent runs, and
// increments beyond one cycle, which take the bank's plain loop.
TEST(PartialBank, RunsMatchSampleBySample)
{
    constexpr double rate = 96000.0;
    double ratios[PartialBank::kPartials];
    double amplitudes[PartialBank::kPartials];
    for (int i = 0; i < PartialBank::kPartials; ++i) {
        ratios[i] = (0.004 * i * i * 0.0008 + 1.0) * (i + 1);
        amplitudes[i] = (i % 4 == 1 ? -0.6 : 1.0) / (i + 1);
    }
    struct Case {
        std::uint32_t count;
        bool sounding;
        double fundamental;
    };
    const Case cases[] = {{0, true, 220.0},   {1, true, 220.0},   {2, true, 220.0},   {3, true, 220.0},     {5, true, 220.0},
                          {8, true, 220.0},   {11, true, 220.0},  {12, true, 220.0},    {17, true, 220.0},
                          {28, true, 130.0},  {32, true, 130.0},  {36, true, 130.0},    {40, true, 130.0},
                          {46, true, 130.0},  {47, true, 130.0},  {48, true, 97.0},     {48, false, 97.0},
                          {20, true, -50000.0}};
    const std::uint32_t runs[] = {1, 7, 64, 65, 100, 1500, 3, 1023, 2100, 40};
    // Every target the processor allows builds its own groups of vectors and totals.
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t t = allowed; t != 0; t &= t - 1) {
    const std::int64_t target = t & -t;
    RestrictSimdTargets(target);
    for (const bool vectors : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << hwy::TargetName(target) << ", " << c.count << " partials at "
                                            << c.fundamental << (c.sounding ? "" : ", silent")
                                            << (vectors ? "" : ", plain build"));
            PartialBank single;
            PartialBank run;
            for (PartialBank* bank : {&single, &run}) {
                bank->UseAvx2(vectors);
                bank->ResetPhases();
            }
            std::vector<double> sums(2100);
            int n = 0;
            for (std::size_t r = 0; r < std::size(runs); ++r) {
                const double fundamental = c.fundamental * (r % 3 == 2 ? 1.0 + 0.01 * r : 1.0);
                run.Tune(fundamental, ratios, rate);
                const std::uint32_t count = std::min(c.count, run.BelowLimit());
                run.NextRun(count, amplitudes, c.sounding, runs[r], sums.data());
                for (std::uint32_t j = 0; j < runs[r]; ++j, ++n) {
                    single.Tune(fundamental, ratios, rate);
                    const double expected = single.Next(count, amplitudes, c.sounding);
                    ASSERT_EQ(std::memcmp(&expected, &sums[j], sizeof expected), 0)
                        << "sample " << n << ": " << expected << " " << sums[j];
                }
                for (int i = 0; i < PartialBank::kPartials; ++i)
                    ASSERT_EQ(run.Phase(i), single.Phase(i)) << "partial " << i << " after sample " << n;
            }
        }
    }
    }
    RestrictSimdTargets(allowed);
}

} // namespace
} // namespace kestrune::dsp
