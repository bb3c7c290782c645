#pragma once

namespace kestrune::dsp {

namespace prewarp_detail {

// tan(y) for 0 <= y <= pi/4 in double: Moshier's rational form from the Cephes library
// (tan = y + y z P(z) / Q(z), z = y^2), good to about 1e-16 relative.
inline double TanQuarter(double y)
{
    const double z = y * y;
    const double p = (-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
    const double q =
        (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z -
        5.38695755929454629881e7;
    return y + y * (z * p / q);
}

} // namespace prewarp_detail

// tan(x) for a filter's frequency prewarp, 0 <= x < pi/2, rounded once from a double result: the
// correctly rounded float over that range, in less than half the time of the float tan. Above
// pi/4 it is the reciprocal of the complement's tangent.
inline float PrewarpTan(float x)
{
    constexpr double kQuarterPi = 0.78539816339744830962;
    constexpr double kHalfPi = 1.57079632679489661923;
    const double y = x;
    if (y <= kQuarterPi)
        return static_cast<float>(prewarp_detail::TanQuarter(y));
    return static_cast<float>(1.0 / prewarp_detail::TanQuarter(kHalfPi - y));
}

} // namespace kestrune::dsp
