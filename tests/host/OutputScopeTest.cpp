/*
 * Checks that the scope stores one in four of the stereo samples fed to it, and that a read
 * returns the newest stored entries, oldest first. The samples are numbered, so a value tells
 * which one was kept.
 */
#include "host/OutputScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrune::desktop {
namespace {

TEST(OutputScope, KeepsEveryFourthSample)
{
    auto scope = std::make_unique<OutputScope>();
    for (int i = 1; i <= 16; ++i)
        scope->Feed(static_cast<float>(i), static_cast<float>(-i));
    std::vector<float> left(4), right(4);
    scope->Read(left.data(), 4, right.data(), 4);
    EXPECT_EQ(left, (std::vector<float>{4, 8, 12, 16}));
    EXPECT_EQ(right, (std::vector<float>{-4, -8, -12, -16}));
}

TEST(OutputScope, ReadsTheNewestEntriesOldestFirstAndZerosTheRest)
{
    auto scope = std::make_unique<OutputScope>();
    for (int i = 1; i <= 4 * 600; ++i) // wraps the 512-entry rings
        scope->Feed(static_cast<float>(i), static_cast<float>(i) + 0.5f);
    std::vector<float> left(1024, 9.0f), right(100, 9.0f);
    scope->Read(left.data(), 1024, right.data(), 100);
    for (int i = 0; i < 100; ++i) {
        // 600 entries were stored, so i = 0 expects 4 * 501 = 2004 and i = 99 expects 2400.
        const float expected = static_cast<float>(4 * (600 - 100 + 1 + i));
        EXPECT_EQ(left[static_cast<std::size_t>(i)], expected);
        EXPECT_EQ(right[static_cast<std::size_t>(i)], expected + 0.5f);
    }
    for (std::size_t i = 100; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
}

TEST(OutputScope, RestartedDecimationCountsFourFromThere)
{
    auto scope = std::make_unique<OutputScope>();
    scope->Feed(1, 1);
    scope->Feed(2, 2);
    scope->RestartDecimation();
    // Samples 1 and 2 are an unfinished group; after the restart 3 to 6 make a whole one. Without
    // it, 4 would be the value kept.
    for (int i = 3; i <= 6; ++i)
        scope->Feed(static_cast<float>(i), 0);
    float left = 0, right = 0;
    scope->Read(&left, 1, &right, 1);
    EXPECT_EQ(left, 6.0f);
}

} // namespace
} // namespace kestrune::desktop
