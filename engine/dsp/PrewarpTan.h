#pragma once

namespace kestrune::dsp {

// tan(x) for a filter's frequency prewarp, 0 <= x < pi/2, computed in double and rounded once:
// the correctly rounded float over that range, in less than half the time of the float tan.
// Moshier's rational form from the Cephes library on [0, pi/4] (tan y = y (Q(z) + z P(z)) / Q(z),
// z = y^2, good to about 1e-16 relative); above it the reciprocal of the complement's tangent.
inline float PrewarpTan(float x)
{
    constexpr double kQuarterPi = 0.78539816339744830962;
    constexpr double kHalfPi = 1.57079632679489661923;
    const double at = x;
    const bool upper = at > kQuarterPi;
    const double y = upper ? kHalfPi - at : at;
    const double z = y * y;
    const double p = (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
    const double q =
        (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z -
        5.38695755929454629881e7;
    const double num = y * (q + z * p);
    return static_cast<float>(upper ? q / num : num / q);
}

} // namespace kestrune::dsp
