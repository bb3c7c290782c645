/*
 * Pins the numbers that steer a search: which pitches to try, how strongly to mutate at each step,
 * which seed each step uses and how many renders each task may spend. The functions are called
 * directly with plain values, so each test stands alone. Many comparisons are exact, so reordering
 * the arithmetic in the tested functions can fail them even if the formula stays the same.
 */
#include "learn/SearchPlan.h"

#include "tests/learn/FeatureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;

TEST(SearchPlan, PitchCandidatesTable)
{
    struct Row {
        const char* what;
        AudioFeatures features;
        std::vector<float> candidates;
    };
    // Order matters: the measured pitch, then the octave below, then the octave above. The three
    // rows at 300 Hz each lower one value only, which shows that any single doubtful measure
    // brings in the octaves.
    const Row rows[] = {
        {"certain pitch", PitchFeatures(330.0, 0.9, 0.9, 1.0), {330.0f}},
        {"no pitch, certain", PitchFeatures(0.0, 0.9, 0.9, 1.0), {220.0f}},
        {"no pitch, uncertain", PitchFeatures(0.0, 0.0, 0.0, 0.0), {220.0f, 110.0f, 440.0f}},
        {"20 Hz counts as no pitch", PitchFeatures(20.0, 0.9, 0.9, 1.0), {220.0f}},
        {"low confidence", PitchFeatures(300.0, 0.67, 0.9, 1.0), {300.0f, 150.0f, 600.0f}},
        {"unstable", PitchFeatures(300.0, 0.9, 0.54, 1.0), {300.0f, 150.0f, 600.0f}},
        {"partly voiced", PitchFeatures(300.0, 0.9, 0.9, 0.59), {300.0f, 150.0f, 600.0f}},
        {"60 Hz: no octave below 35 Hz", PitchFeatures(60.0, 0.1, 0.9, 1.0), {60.0f, 120.0f}},
        {"1500 Hz: no octave above 2200 Hz", PitchFeatures(1500.0, 0.1, 0.9, 1.0), {1500.0f, 750.0f}},
        {"70 Hz: the octave below is exactly 35 Hz", PitchFeatures(70.0, 0.1, 0.9, 1.0), {70.0f, 35.0f, 140.0f}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PitchCandidates(row.features), row.candidates) << row.what;
}

TEST(SearchPlan, MutationAmounts)
{
    EXPECT_EQ(PitchTrialAmount(0), 0.16f);
    EXPECT_EQ(PitchTrialAmount(1), 0.31f);

    // A budget of 1: the single step divides by max(0, 1) = 1.
    EXPECT_FLOAT_EQ(RefinementAmount(0, 1), 0.438f);
    // The schedule starts at 0.438 and ends at 0.018.
    EXPECT_FLOAT_EQ(RefinementAmount(0, 100), 0.438f);
    EXPECT_FLOAT_EQ(RefinementAmount(99, 100), 0.018f);
    // Written in float, in steps that must match the tested function bit for bit. Step 50 is no
    // jump, since 50 % 13 is 11; the value is about 0.175.
    const float mid = std::pow(1.0f - 50.0f / 99.0f, 1.4f) * 0.42f + 0.018f;
    EXPECT_EQ(RefinementAmount(50, 100), mid);
    // Every 13th step jumps to at least 0.24, and only then.
    EXPECT_FLOAT_EQ(RefinementAmount(12, 100), std::pow(1.0f - 12.0f / 99.0f, 1.4f) * 0.42f + 0.018f); // above 0.24
    // 90 % 13 is 12, so this is a jump: the plain schedule would give about 0.033 here, which is
    // raised to 0.24.
    EXPECT_EQ(RefinementAmount(90, 100), 0.24f);
    EXPECT_LT(RefinementAmount(89, 100), 0.24f);
    EXPECT_LT(RefinementAmount(91, 100), 0.24f);
    for (std::uint64_t s = 1; s < 100; ++s) {
        // Skips each jump and the step after it, where one of the two compared values may be a
        // raised one.
        if (s % 13 != 12 && (s - 1) % 13 != 12) {
            EXPECT_LT(RefinementAmount(s, 100), RefinementAmount(s - 1, 100)) << "step " << s;
        }
    }

    const float fine[] = {0.08f, 0.055f, 0.038f, 0.026f, 0.017f, 0.01f};
    for (std::uint64_t k = 0; k < kFinePassCount; ++k)
        EXPECT_EQ(FinePassAmount(k), fine[k]);
}

TEST(SearchPlan, SeedsOfEachPhase)
{
    EXPECT_EQ(PitchTrialSeed(0, 0, 0), 110073208347953u);
    // Three different arguments, so swapping any two factors changes the sum.
    EXPECT_EQ(PitchTrialSeed(4, 2, 1), 16777619u * 4 + 31337u * 2 + 104729u + 110073208347953u);
    EXPECT_EQ(RefinementSeed(1, 30), 16777619u + 7919u * 30 + 182189677728489u);
    EXPECT_EQ(FinePassSeed(2, 5), 8191u * 2 + 65537u * 5 + 218511420330677u);
    // The arithmetic wraps around 2^64.
    const std::uint64_t big = std::uint64_t{1} << 63;
    // 2^63 times an odd factor is 2^63 again modulo 2^64, so the product reduces to big itself.
    EXPECT_EQ(RefinementSeed(big, 0), big + 182189677728489u);
    EXPECT_EQ(FinePassSeed(0, big), big + 218511420330677u);
}

TEST(SearchPlan, RenderCountAndTaskBudgets)
{
    EXPECT_EQ(SearchRenderCount(1, 31), 40u);
    EXPECT_EQ(SearchRenderCount(3, 56), 9u + 56u + 6u);
    EXPECT_EQ(SearchRenderCount(1, 0), 9u);

    struct Row {
        std::uint64_t budget;
        std::size_t suggestions;
        std::vector<std::uint64_t> taskBudgets;
    };
    // The share is rounded down: 1000 / 6 gives 166, and 166 x 1.55 = 257.3 becomes 257. A task
    // budget also has a floor of 6: 6 x 0.74 = 4.44 still yields 6.
    const Row rows[] = {
        {144, 4, {56, 45, 37, 31}},
        {0, 4, {9, 7, 6, 6}},
        {144, 1, {223}},             // 144 x 1.55 = 223.2
        {144, 0, {}},                // the share divides by at least 1
        {40, 6, {9, 7, 6, 6, 6, 6}}, // the share is raised to 6; later ranks weigh 0.74
        {1000, 6, {257, 206, 169, 143, 123, 123}},
    };
    for (const Row& row : rows) {
        const std::uint64_t share = BaseShare(row.budget, row.suggestions);
        // The row without suggestions has no ranks to loop over; it only shows that the share can
        // be computed. Its value is checked below.
        for (std::size_t rank = 0; rank < row.taskBudgets.size(); ++rank)
            EXPECT_EQ(TaskBudget(share, rank), row.taskBudgets[rank]) << row.budget << " rank " << rank;
    }
    EXPECT_EQ(BaseShare(144, 0), 144u);
    // The weighted product would not fit in 64 bits, so the result stays at the maximum instead of
    // wrapping.
    EXPECT_EQ(TaskBudget(UINT64_MAX, 0), UINT64_MAX);
}
