/*
 * Checks the rhythm timing functions against tables: a step counter turned into a step index, a
 * step's swung duration, and the next grid step for a position. The functions are called with
 * plain arguments and no object, so the cases are independent of each other. Counters may be
 * negative, because the grid also extends before beat 0.
 */
#include "engine/RhythmTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kestrune::dsp;

namespace {
// Walks consecutive counters from `first`, which may be negative, so a test can compare a whole
// run of steps with one expected vector.
std::vector<std::uint64_t> Indices(std::int64_t first, int count, std::uint64_t length, PatternDirection direction,
                                   std::uint32_t seed = 0)
{
    std::vector<std::uint64_t> out;
    for (std::int64_t k = first; k < first + count; ++k)
        out.push_back(RhythmStepIndex(k, length, direction, seed));
    return out;
}
} // namespace

TEST(RhythmStepIndex, DirectionsOverLengthFour)
{
    struct Case {
        PatternDirection direction;
        std::int64_t first;
        std::vector<std::uint64_t> expected;
    };
    // Ping-pong plays neither end twice, so length 4 repeats after 6 counters: 0 1 2 3 2 1.
    // Counter -2 therefore sits at place 4 of that cycle and gives step 2. Negative counters must
    // wrap upwards: forward, -1 is step 3, not step 1.
    const Case cases[] = {
        {PatternDirection::Forward, 0, {0, 1, 2, 3, 0}},
        {PatternDirection::Backward, 0, {3, 2, 1, 0, 3}},
        {PatternDirection::PingPong, 0, {0, 1, 2, 3, 2, 1, 0, 1}},
        {PatternDirection::Forward, -1, {3, 0}},
        {PatternDirection::Backward, -1, {0, 3}},
        {PatternDirection::PingPong, -2, {2, 1, 0, 1}},
        {static_cast<PatternDirection>(9), 0, {0, 1, 2, 3, 0}}, // unknown order plays forward
    };
    for (const Case& c : cases)
        EXPECT_EQ(Indices(c.first, static_cast<int>(c.expected.size()), 4, c.direction), c.expected)
            << "direction " << int(c.direction) << " from " << c.first;
}

TEST(RhythmStepIndex, LengthsBelowTwoAlwaysGiveZero)
{
    // These lengths need their own path: length 0 leaves nothing to divide by, and the ping-pong
    // period 2 * length - 2 is 0 at length 1.
    for (std::uint64_t length : {0u, 1u})
        for (auto direction : {PatternDirection::Forward, PatternDirection::Backward, PatternDirection::PingPong,
                               PatternDirection::Random})
            for (std::int64_t k : {std::int64_t{-5}, std::int64_t{0}, std::int64_t{7}, INT64_MIN, INT64_MAX})
                EXPECT_EQ(RhythmStepIndex(k, length, direction, 42), 0u);
}

TEST(RhythmStepIndex, RandomOrderRepeatsForTheSameCounterAndSeedAndStaysInRange)
{
    const auto a = Indices(0, 64, 7, PatternDirection::Random, 5);
    EXPECT_EQ(a, Indices(0, 64, 7, PatternDirection::Random, 5));
    EXPECT_NE(a, Indices(0, 64, 7, PatternDirection::Random, 6));
    std::vector<int> hits(7, 0);
    for (std::uint64_t i : a) {
        // ASSERT rather than EXPECT, because the index is used on `hits` right after.
        ASSERT_LT(i, 7u);
        ++hits[i];
    }
    for (int h : hits)
        EXPECT_GT(h, 0); // 64 draws reach every one of 7 steps
    for (std::int64_t k : {INT64_MIN, std::int64_t{-1}, INT64_MAX})
        EXPECT_LT(RhythmStepIndex(k, 5, PatternDirection::Random, UINT32_MAX), 5u);
}

TEST(RhythmStepIndex, ExtremeCountersStayBelowTheLength)
{
    // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow.
    for (auto direction : {PatternDirection::Forward, PatternDirection::Backward, PatternDirection::PingPong})
        for (std::int64_t k : {INT64_MIN, INT64_MIN + 1, INT64_MAX})
            for (std::uint64_t length : {2u, 3u, 64u, 512u})
                EXPECT_LT(RhythmStepIndex(k, length, direction, 0), length);
}

TEST(RhythmSwingTiming, StepsOfARateFourLaneWithSwingAQuarter)
{
    // Even steps are short with positive swing and long with negative (long-first) swing.
    struct Case {
        double swing;
        std::vector<double> starts;
    };
    const Case cases[] = {
        {0.25, {0.0, 0.1875, 0.5, 0.6875, 1.0}},
        {-0.25, {0.0, 0.3125, 0.5, 0.8125, 1.0}},
        {0.0, {0.0, 0.25, 0.5, 0.75, 1.0}},
    };
    // With swing 0.25 an even step lasts 0.25 * 0.75 = 0.1875 and an odd one 0.25 * 1.25 = 0.3125.
    // Each pair still adds up to 0.5, so swing never shifts the even steps.
    for (const Case& c : cases) {
        double beat = 0.0;
        for (std::uint64_t k = 0; k < c.starts.size(); ++k) {
            EXPECT_DOUBLE_EQ(beat, c.starts[k]) << "swing " << c.swing << " step " << k;
            beat += RhythmStepDurationBeats(k, 0.25, c.swing);
        }
    }
}

TEST(RhythmGrid, SchedulingPoints)
{
    struct Case {
        double position;
        double stepBeats;
        double swing;
        std::int64_t index;
        double beat;
    };
    const Case cases[] = {
        {0.0, 0.25, 0.0, 0, 0.0},
        {0.3, 0.25, 0.0, 2, 0.5},    // step 1 at 0.25 has passed
        {0.25, 0.25, 0.0, 1, 0.25},  // exactly on a step
        {0.25 + 5e-11, 0.25, 0.0, 1, 0.25}, // within the tolerance
        {0.1, 0.25, 0.25, 1, 0.1875}, // swung odd step
        {0.2, 0.25, 0.25, 2, 0.5},
        {0.2, 0.25, -0.25, 1, 0.3125}, // long first
        {1.0, 1.0, 0.0, 1, 1.0},
        {-0.3, 0.25, 0.0, -1, -0.25}, // before beat 0 the grid goes on backwards
        {7.49, 0.125, 0.0, 60, 7.5},
    };
    // The expected step is the first one at or after the position, judged by swung starts. At 0.2
    // with swing 0.25, step 1 began at 0.1875, so the answer is step 2 at 0.5.
    for (const Case& c : cases) {
        const RhythmGridStep step = NextRhythmGridStep(c.position, c.stepBeats, c.swing);
        EXPECT_EQ(step.index, c.index) << "position " << c.position;
        EXPECT_DOUBLE_EQ(step.beat, c.beat) << "position " << c.position;
    }
}
