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

} // namespace
} // namespace kestrune::dsp
