/*
 * Checks three stateless modulation functions against fixed points: a curve for a value, an LFO
 * shape over its phase, and interpolation between two control values.
 */
#include "engine/ModulationShapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune::dsp;

TEST(ModulationShapes, CurvesLimitThenShape)
{
    const struct {
        float value;
        std::uint8_t curve;
        float expected;
    } cases[] = {
        {0.5f, 0, 0.5f},    {-3.0f, 0, -1.0f}, {-0.25f, 1, -0.5f}, {0.25f, 1, 0.5f},  {4.0f, 1, 1.0f},
        {-0.5f, 2, -0.25f}, {0.5f, 2, 0.25f},  {0.0f, 3, 1.0f},    {-0.01f, 3, -1.0f}, {2.0f, 3, 1.0f},
        {0.3f, 7, 0.3f},    {9.0f, 200, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ApplyModCurve(c.value, static_cast<ModCurve>(c.curve)), c.expected)
            << c.value << " curve " << int(c.curve);
}

TEST(ModulationShapes, LfoShapesUseOnlyThePhaseFraction)
{
    const struct {
        std::uint8_t shape;
        float phase;
        float expected;
    } cases[] = {
        {0, 0.25f, 1.0f}, {0, 0.75f, -1.0f}, {1, 0.0f, -1.0f}, {1, 0.5f, 1.0f}, {1, 0.25f, 0.0f},
        {2, 0.0f, -1.0f}, {2, 0.75f, 0.5f},  {3, 0.49f, 1.0f}, {3, 0.5f, -1.0f}, {4, 0.3f, 0.0f},
    };
    for (const auto& c : cases) {
        const auto shape = static_cast<LfoShape>(c.shape);
        EXPECT_NEAR(LfoShapeValue(shape, c.phase), c.expected, 1e-6f) << int(c.shape) << " at " << c.phase;
        EXPECT_NEAR(LfoShapeValue(shape, c.phase + 1.0f), LfoShapeValue(shape, c.phase), 1e-6f);
        // A negative phase wraps upwards: 0.25 - 2 = -1.75 must count as 0.25, not as -0.75.
        EXPECT_NEAR(LfoShapeValue(shape, c.phase - 2.0f), LfoShapeValue(shape, c.phase), 1e-6f);
    }
}

TEST(ModulationShapes, InterpolationFollowsTheControlScale)
{
    // Gain (ControlId 0) is linear 0..1; cutoff (9) is exponential 20..24000 Hz.
    EXPECT_FLOAT_EQ(InterpolateControlValue(0, 0.2f, 0.6f, 0.5f), 0.4f);
    // Geometric middle: sqrt(100 * 10000) = 1000.
    EXPECT_NEAR(InterpolateControlValue(9, 100.0f, 10000.0f, 0.5f), 1000.0f, 0.05f);
    // t is not limited, the result stays inside the range.
    EXPECT_FLOAT_EQ(InterpolateControlValue(0, 0.2f, 0.6f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(InterpolateControlValue(0, 0.2f, 0.6f, -2.0f), 0.0f);
    // 0.2 + 0.4 * 1.5 = 0.8 passes the end value 0.6, since only the control's range limits it.
    EXPECT_FLOAT_EQ(InterpolateControlValue(0, 0.2f, 0.6f, 1.5f), 0.8f);
}
