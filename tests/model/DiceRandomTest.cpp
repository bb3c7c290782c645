/*
 * Compares the dice's random helpers with reference versions built on std::mt19937_64. Both sides
 * start from the same seed and are stepped together, so a helper must not only return the right
 * number but also consume the same count of raw outputs. The jitter hash keeps no state and is
 * checked directly against its formula.
 */
#include "model/DiceRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

using namespace kestrune::dsp;

namespace {

// The dice's index rule as written down: draw d, redraw while floor(d / m) >= floor(max / m)
// unless max mod m == m - 1, then take d mod m.
std::uint64_t ReferenceIndex(std::mt19937_64& engine, std::uint64_t m)
{
    // m must not be zero. For m = 3, max mod m is 0, so the top bucket holds one value instead of
    // three and only d = max is redrawn; keeping it would favour index 0. For a power of two the
    // top bucket is full and nothing is redrawn.
    const std::uint64_t max = 0xFFFFFFFFFFFFFFFFULL;
    for (;;) {
        const std::uint64_t d = engine();
        const bool inTopBucket = d / m >= max / m;
        if (!inTopBucket || max % m == m - 1)
            return d % m;
    }
}

// Positions 1..n-1 in turn swap with an index drawn for i + 1 items.
std::vector<int> ReferenceShuffle(std::vector<int> items, std::uint64_t seed)
{
    std::mt19937_64 engine(seed);
    // Starting at 1 means n items take n - 1 indices, and lists of zero or one item take none.
    // Drawing for i + 1 lets an item stay in place.
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::uint64_t k = ReferenceIndex(engine, i + 1);
        if (k != i) {
            const int t = items[i];
            items[i] = items[k];
            items[k] = t;
        }
    }
    return items;
}

std::vector<int> Iota(int n)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

} // namespace

TEST(DiceRandom, StandardMersenneTwisterKnownAnswer)
{
    // The C++ standard fixes the 10000th output for seed 5489, hence 9999 discarded draws first.
    DiceRandom random(5489);
    for (int i = 0; i < 9999; ++i)
        random.Next();
    EXPECT_EQ(random.Next(), 9981545732273789042ULL);
}

TEST(DiceRandom, ChoicesAndUniformsFromTheRawOutput)
{
    DiceRandom random(77);
    std::mt19937_64 engine(77);
    for (int i = 0; i < 200; ++i) {
        // Choice is a plain modulo of one output with no redraw, unlike BoundedIndex, so the two
        // are not interchangeable.
        EXPECT_EQ(random.Choice(38), engine() % 38);
        const float u = random.Unit();
        // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and
        // never rounds up to 1.
        EXPECT_EQ(u, static_cast<float>(engine() >> 40) / 16777216.0f);
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
}

TEST(DiceRandom, BoundedIndexRedrawsOnlyInTheIncompleteTopBucket)
{
    // Large bounds make redraws common enough to exercise: 2^63 + 1 rejects about half the
    // outputs, 2^64 - 1 only the largest one, a power of two none.
    const std::uint64_t bounds[] = {1, 2, 3, 38, 1ULL << 32, (1ULL << 63) + 1, 0xFFFFFFFFFFFFFFFFULL,
                                    0xC000000000000001ULL};
    for (std::uint64_t seed : {1ULL, 99ULL, 0xDEADBEEFULL}) {
        DiceRandom random(seed);
        std::mt19937_64 engine(seed);
        for (int round = 0; round < 50; ++round) {
            for (std::uint64_t m : bounds) {
                const std::uint64_t k = random.BoundedIndex(m);
                EXPECT_EQ(k, ReferenceIndex(engine, m)) << "m " << m;
                EXPECT_LT(k, m);
            }
        }
        EXPECT_EQ(random.Next(), engine()) << "both consumed the same outputs";
    }
}

TEST(DiceRandom, GoldenShuffle)
{
    std::vector<int> shuffled = Iota(20);
    DiceRandom random(42);
    random.Shuffle(std::span<int>(shuffled));
    const std::vector<int> golden = {9, 14, 4, 2, 12, 5, 17, 11, 6, 19, 13, 1, 3, 15, 0, 16, 18, 8, 7, 10};
    EXPECT_EQ(shuffled, golden);
    EXPECT_EQ(shuffled, ReferenceShuffle(Iota(20), 42));
    EXPECT_EQ(random.Next(), 1191558566432429351ULL) << "19 outputs consumed";

    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        for (int n : {0, 1, 2, 7, 31}) {
            std::vector<int> v = Iota(n);
            DiceRandom r(seed);
            r.Shuffle(std::span<int>(v));
            EXPECT_EQ(v, ReferenceShuffle(Iota(n), seed)) << "seed " << seed << " n " << n;
        }
    }
}

TEST(DiceRandom, JitterUnitIsTheSplitMixFinaliserScaledToPlusMinusOne)
{
    const auto reference = [](std::uint64_t seed, std::uint64_t id) {
        // Without the + 1, seed 0 with id 0 would leave z at zero through every step and always
        // give -1.
        std::uint64_t z = seed + (id + 1) * 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<double>(z >> 40) / 8388608.0 - 1.0;
    };
    for (std::uint64_t seed : {0ULL, 7ULL, 0xFFFFFFFFFFFFFFFFULL, 0x123456789ABCDEFULL}) {
        for (ControlId id = 0; id < kControlCount; ++id) {
            const float u = JitterUnit(seed, id);
            // Results are multiples of 2^-23 between -1 and 1, which a float holds without
            // rounding, so exact equality is fair.
            EXPECT_EQ(static_cast<double>(u), reference(seed, id)) << "exact in single precision";
            EXPECT_GE(u, -1.0f);
            EXPECT_LT(u, 1.0f);
        }
    }
}
