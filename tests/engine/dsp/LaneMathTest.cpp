/*
 * Tests the run functions of LaneMath (tan, tanh, sin, exp2, log2) against double-precision
 * library results, against PrewarpTan and at special values. A LaneMath is a table of functions
 * chosen by ChooseLaneMath under the SIMD targets allowed at that moment, so each test sets the
 * restriction first and then takes its table. Accuracy is counted in float steps, while agreement
 * between targets is checked on the bits.
 */
#include "engine/dsp/LaneMath.h"
#include "engine/dsp/PrewarpTan.h"
#include "engine/dsp/SimdTargets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace kestrune::dsp {
namespace {

// Float steps between a and b (0 for equal values, either zero against the other included).
std::int64_t StepsApart(float a, float b)
{
    // Maps float bits to integers that rise with the value. Negative floats have bits that grow
    // with magnitude, so they are mirrored: -0 becomes 0, the same as +0, and the smallest
    // negative subnormal becomes -1. The smallest subnormals of either sign are thus 2 steps
    // apart.
    const auto ordered = [](float x) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(x);
        return bits < 0 ? static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - bits
                        : static_cast<std::int64_t>(bits);
    };
    // The difference is taken in 64 bits, as two floats of opposite sign can lie further apart
    // than a 32-bit integer holds.
    return std::llabs(ordered(a) - ordered(b));
}

struct MathCase {
    const char* name;
    // A pointer to member, so that one row can be run on several LaneMath tables.
    LaneFunction LaneMath::*function;
    double (*reference)(double);
    float low, high;
    bool logarithmic; // inputs spread evenly in log2 of their magnitude, both signs
};

// The library functions are overloaded; these wrappers give each a single double version whose
// address fits MathCase::reference.
double Exp2Of(double x) { return std::exp2(x); }
double Log2Of(double x) { return std::log2(x); }
double TanOf(double x) { return std::tan(x); }
double TanhOf(double x) { return std::tanh(x); }
double SinOf(double x) { return std::sin(x); }

// The exp2 range keeps results normal and finite: 2^-126 is the smallest normal float and 2^128
// would overflow. The log2 range starts among the subnormals, and the second tan row straddles
// pi/2.
const MathCase kCases[] = {
    {"tan", &LaneMath::tan, TanOf, -1e5f, 1e5f, true},
    {"tan near its poles", &LaneMath::tan, TanOf, 1.5f, 1.65f, false},
    {"tanh", &LaneMath::tanh, TanhOf, -20.0f, 20.0f, false},
    {"tanh small", &LaneMath::tanh, TanhOf, 1e-30f, 1.0f, true},
    {"sin", &LaneMath::sin, SinOf, -1e5f, 1e5f, true},
    {"sin of a cycle", &LaneMath::sin, SinOf, -7.0f, 7.0f, false},
    {"exp2", &LaneMath::exp2, Exp2Of, -126.0f, 127.9f, false},
    {"log2", &LaneMath::log2, Log2Of, 1e-44f, 3e38f, true},
};

std::vector<float> Inputs(const MathCase& c, int count)
{
    std::vector<float> x;
    for (int i = 0; i < count; ++i) {
        // Midpoints of count equal parts, strictly between 0 and 1; a count of 4 gives 0.125,
        // 0.375, 0.625 and 0.875.
        const double t = (i + 0.5) / count;
        if (c.logarithmic) {
            const double low = std::log2(std::fabs(c.low) > 0 ? std::min(std::fabs(c.low), std::fabs(c.high)) : 1e-30);
            const double high = std::log2(std::max(std::fabs(c.low), std::fabs(c.high)));
            // Equal steps of t multiply the magnitude by an equal factor: from 1e-30 to 1, t = 0.5
            // gives 1e-15.
            const float magnitude = static_cast<float>(std::exp2(low + t * (high - low)));
            x.push_back(c.low < 0 && i % 2 == 1 ? -magnitude : magnitude);
        } else {
            x.push_back(static_cast<float>(c.low + t * (c.high - c.low)));
        }
    }
    return x;
}

// Each function, over its range, is the double-precision library function rounded to float or
// one float step from it, on every target this processor supports, and every target gives the
// same bits (the lowest one included); odd run lengths take the tail road.
TEST(LaneMath, WithinOneFloatStepOfTheLibraryOnEveryTarget)
{
    const std::int64_t allowed = AllowedSimdTargets();
    // The lowest table is chosen while the restriction holds and used after it is lifted; the best
    // one is chosen once the former set is back.
    RestrictSimdTargets(LowestSimdTarget());
    const LaneMath lowest = ChooseLaneMath();
    RestrictSimdTargets(allowed);
    const LaneMath best = ChooseLaneMath();
    for (const MathCase& c : kCases) {
        // 200003 leaves 3 values over for vectors of 4, 8 or 16 floats, so the end of the run is
        // exercised too.
        const std::vector<float> x = Inputs(c, 200003);
        std::vector<float> y(x.size()), z(x.size());
        (best.*c.function)(x.data(), y.data(), x.size());
        (lowest.*c.function)(x.data(), z.data(), x.size());
        std::int64_t worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Computed in double and rounded once to float, so the reference's own error hardly
            // counts.
            const float expected = static_cast<float>(c.reference(static_cast<double>(x[i])));
            const std::int64_t steps = StepsApart(y[i], expected);
            worst = std::max(worst, steps);
            ASSERT_LE(steps, 1) << c.name << " of " << x[i] << ": " << y[i] << " for " << expected;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i]), std::bit_cast<std::uint32_t>(z[i])) << c.name << " of " << x[i];
        }
        // Reached only when each input has passed, so the recorded value is 0 or 1.
        RecordProperty(c.name, static_cast<int>(worst));
    }
}

// Over the filters' prewarp range 0 <= x < pi/2 (zero, the meeting point pi/4 and the last float
// below pi/2 included) the run's tangent is the plain PrewarpTan bit for bit on every target.
TEST(LaneMath, TanIsThePrewarpTangentOverItsRangeOnEveryTarget)
{
    std::vector<float> x = {0.0f, 0.78539816f, std::nextafter(0.78539816f, 0.0f), std::nextafter(0.78539816f, 1.0f),
                            std::nextafter(1.57079633f, 0.0f), 1e-38f, 1e-45f};
    // A constant ratio gives small angles as many samples per octave as large ones; the evenly
    // spaced loop after it fills in the upper part.
    for (float t = 1e-6f; t < 1.5707963f; t *= 1.00003f)
        x.push_back(t);
    // i / 40001 stays below 1, so the largest angle is about 1.57076, still under pi/2.
    for (std::size_t i = 0; i < 40001; ++i)
        x.push_back(static_cast<float>(1.5707963267948966 * static_cast<double>(i) / 40001.0));
    const std::int64_t allowed = AllowedSimdTargets();
    for (std::int64_t targets = SupportedSimdTargets(); targets != 0; targets &= targets - 1) {
        const std::int64_t target = targets & -targets;
        RestrictSimdTargets(target);
        // Chosen anew inside the loop, because the table depends on the restriction just set.
        const LaneMath m = ChooseLaneMath();
        std::vector<float> y(x.size());
        m.tan(x.data(), y.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(y[i]), std::bit_cast<std::uint32_t>(PrewarpTan(x[i])))
                << x[i] << " on target " << target;
    }
    RestrictSimdTargets(allowed);
}

// The edges: special values in, the library's special values out.
TEST(LaneMath, SpecialValues)
{
    const LaneMath m = ChooseLaneMath();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        LaneFunction LaneMath::*function;
        float x;
        float expected;
    };
    // 2^-200 lies below the smallest subnormal, 2^-149, and so gives 0, while 2^200 overflows to
    // infinity. The tanh of 50 differs from 1 by far less than a float step.
    const Row rows[] = {
        {&LaneMath::log2, 0.0f, -inf},     {&LaneMath::log2, inf, inf},       {&LaneMath::log2, -1.0f, nan},
        {&LaneMath::log2, nan, nan},       {&LaneMath::log2, 1.0f, 0.0f},     {&LaneMath::log2, 0.5f, -1.0f},
        {&LaneMath::exp2, -200.0f, 0.0f},  {&LaneMath::exp2, 0.0f, 1.0f},     {&LaneMath::exp2, 10.0f, 1024.0f},
        {&LaneMath::exp2, nan, nan},       {&LaneMath::exp2, 200.0f, inf},    {&LaneMath::exp2, -inf, 0.0f},
        {&LaneMath::tanh, inf, 1.0f},      {&LaneMath::log2, -0.0f, -inf},       {&LaneMath::tanh, 50.0f, 1.0f},    {&LaneMath::tanh, -50.0f, -1.0f},
        {&LaneMath::tanh, -0.0f, -0.0f},   {&LaneMath::tanh, nan, nan},       {&LaneMath::sin, 0.0f, 0.0f},
        {&LaneMath::sin, nan, nan},        {&LaneMath::tan, 0.0f, 0.0f},      {&LaneMath::tan, nan, nan},
    };
    for (const Row& r : rows) {
        // Each value is a run of length 1, shorter than a vector of several lanes.
        float y = 0.0f;
        (m.*r.function)(&r.x, &y, 1);
        // NaN has many bit patterns, so only its kind is checked; the other results are compared
        // by bits, which also holds tanh of -0 to -0.
        if (std::isnan(r.expected))
            EXPECT_TRUE(std::isnan(y)) << r.x;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(r.expected)) << r.x;
    }
}

} // namespace
} // namespace kestrune::dsp
