// The prewarp tangent against the tangent computed in double and rounded once, over the whole
// range the filters use (8 Hz up to 0.475 of the sample rate).
#include "engine/dsp/PrewarpTan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kestrune::dsp {
namespace {

TEST(PrewarpTan, IsTheRoundedTangentOverTheFilterRange)
{
    const float top = 0.475f * std::numbers::pi_v<float>;
    int checked = 0;
    for (float x = 1e-5f; x <= top; x *= 1.0001f, ++checked) {
        const float exact = static_cast<float>(std::tan(static_cast<double>(x)));
        ASSERT_EQ(PrewarpTan(x), exact) << x;
        // Neighbours of pi/4, where the two forms meet.
        const float y = 0.7853982f + static_cast<float>(checked % 64 - 32) * 6e-8f;
        ASSERT_EQ(PrewarpTan(y), static_cast<float>(std::tan(static_cast<double>(y)))) << y;
    }
    EXPECT_GT(checked, 100000);
    EXPECT_TRUE(std::isnan(PrewarpTan(std::nanf(""))));
}

} // namespace
} // namespace kestrune::dsp
