#include "engine/dsp/HeldRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

// The stretch a held input gives, as comparisons of floats count it: both zeros are equal, NaN
// equals nothing (itself neither), and the break may fall inside or after a block of eight.
TEST(HeldRun, CountsTheValuesEqualToTheFirst)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> values;
        std::uint32_t expected;
    };
    const std::vector<float> held(20, 220.0f);
    std::vector<float> breakInBlock = held;
    breakInBlock[5] = 220.01f;
    std::vector<float> breakInSecondBlock = held;
    breakInSecondBlock[12] = 219.99f;
    std::vector<float> breakInTail = held;
    breakInTail[18] = 0.0f;
    std::vector<float> zeros(11, 0.0f);
    for (std::size_t i = 1; i < zeros.size(); i += 2)
        zeros[i] = -0.0f;
    std::vector<float> nanInside = held;
    nanInside[9] = nan;
    const Case cases[] = {
        {"one value", {440.0f}, 1},
        {"held throughout", held, 20},
        {"break inside the first block", breakInBlock, 5},
        {"break inside the second block", breakInSecondBlock, 12},
        {"break after the blocks", breakInTail, 18},
        {"plus and minus zero", zeros, 11},
        {"NaN first", {nan, nan, nan}, 1},
        {"NaN inside", nanInside, 9},
        {"infinity held", {INFINITY, INFINITY, 1.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeldRun(c.values.data(), static_cast<std::uint32_t>(c.values.size())), c.expected);
    }
}

// Two runs hold together only where each keeps its first value's bits: a break in either, in a
// block of eight or after the blocks, ends it, and so does the other zero; a NaN's bits hold.
TEST(HeldRun, BothHoldBitsOnlyWhereEachKeepsItsFirstBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::uint32_t n;
        int brokenRun; // -1: neither, 0: the first, 1: the second
        std::uint32_t at;
        float value;
        bool expected;
    };
    const Case cases[] = {
        {"one value", 1, -1, 0, 0.0f, true},
        {"held through blocks and a tail", 21, -1, 0, 0.0f, true},
        {"first run, inside the first block", 16, 0, 3, 0.51f, false},
        {"second run, inside the second block", 16, 1, 15, 0.251f, false},
        {"second run, after the blocks", 19, 1, 18, 0.26f, false},
        {"first run, past n", 12, 0, 12, 9.0f, true},
        {"the other zero", 9, 1, 4, -0.0f, false},
        {"a NaN first, then other values", 10, 0, 0, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> runs[2] = {std::vector<float>(24, 0.5f), std::vector<float>(24, 0.0f)};
        if (c.brokenRun >= 0)
            runs[c.brokenRun][c.at] = c.value;
        EXPECT_EQ(BothHoldBits(runs[0].data(), runs[1].data(), c.n), c.expected);
    }
    std::vector<float> nans(24, nan);
    const std::vector<float> held(24, 2.0f);
    EXPECT_TRUE(BothHoldBits(nans.data(), held.data(), 24));
    nans[17] = -nan;
    EXPECT_FALSE(BothHoldBits(nans.data(), held.data(), 24));
}

} // namespace
} // namespace kestrune::dsp
