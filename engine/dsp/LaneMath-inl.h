// Elementary functions over Highway's double lanes, included once per target by the files that
// run them (StagePowers.cpp, LaneMath.cpp) after <hwy/highway.h>. Each is a short series in
// double precision, so a result rounded once to float is the float function's result or one
// float step from it at a rounding boundary. Only additions, multiplications, divisions and bit
// operations: every target performs the same operations on each lane and gives the same bits.
//
// Plain code takes the one-lane forms of the static (baseline) target (PrewarpTan.h includes this
// file before any foreach_target pass), so the static target keeps a guard of its own.
#include <hwy/highway.h>

#if HWY_TARGET == HWY_STATIC_TARGET
#ifndef KESTRUNE_DSP_LANE_MATH_STATIC
#define KESTRUNE_DSP_LANE_MATH_STATIC
#define KESTRUNE_DSP_LANE_MATH_ENTER
#endif
#elif defined(KESTRUNE_DSP_LANE_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_DSP_LANE_MATH_INL_H_
#undef KESTRUNE_DSP_LANE_MATH_INL_H_
#else
#define KESTRUNE_DSP_LANE_MATH_INL_H_
#endif
#define KESTRUNE_DSP_LANE_MATH_ENTER
#endif

#ifdef KESTRUNE_DSP_LANE_MATH_ENTER
#undef KESTRUNE_DSP_LANE_MATH_ENTER

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace lane_math {
namespace hn = hwy::HWY_NAMESPACE;

inline constexpr double kRoundMagic = 6755399441055744.0;    // 1.5 * 2^52
inline constexpr double kExponentMagic = 4503599627370496.0; // 2^52

// x rounded to the nearest whole number (ties to even), for |x| < 2^51.
template <class D, class V>
HWY_INLINE V RoundWhole(D d, V x)
{
    return hn::Sub(hn::Add(x, hn::Set(d, kRoundMagic)), hn::Set(d, kRoundMagic));
}

// log2(x) for positive normal x.
template <class D, class V>
HWY_INLINE V Log2(D d, V x)
{
    const hn::RebindToSigned<D> di;
    const auto bits = hn::BitCast(di, x);
    // The biased exponent as a double: placed in the low mantissa bits of 2^52.
    const V biased = hn::Sub(hn::BitCast(d, hn::Or(hn::ShiftRight<52>(bits), hn::Set(di, 0x4330000000000000LL))),
                             hn::Set(d, kExponentMagic));
    V e = hn::Sub(biased, hn::Set(d, 1023.0));
    V m = hn::BitCast(d, hn::Or(hn::And(bits, hn::Set(di, 0x000FFFFFFFFFFFFFLL)), hn::Set(di, 0x3FF0000000000000LL)));
    const auto high = hn::Gt(m, hn::Set(d, 1.4142135623730951));
    m = hn::IfThenElse(high, hn::Mul(m, hn::Set(d, 0.5)), m);
    e = hn::IfThenElse(high, hn::Add(e, hn::Set(d, 1.0)), e);
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172: odd series to s^15 (next term
    // below 2e-13 of the sum).
    const V one = hn::Set(d, 1.0);
    const V s = hn::Div(hn::Sub(m, one), hn::Add(m, one));
    const V z = hn::Mul(s, s);
    V p = hn::Add(hn::Mul(z, hn::Set(d, 1.0 / 15.0)), hn::Set(d, 1.0 / 13.0));
    for (const double c : {1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0})
        p = hn::Add(hn::Mul(p, z), hn::Set(d, c));
    const V ln = hn::Mul(hn::Mul(hn::Set(d, 2.0), s), p);
    return hn::Add(e, hn::Mul(ln, hn::Set(d, 1.4426950408889634)));
}

// 2^y for y in -1000 .. 1000.
template <class D, class V>
HWY_INLINE V Exp2(D d, V y)
{
    const hn::RebindToSigned<D> di;
    const V shifted = hn::Add(y, hn::Set(d, kRoundMagic));
    const V k = hn::Sub(shifted, hn::Set(d, kRoundMagic));
    const auto whole = hn::Sub(hn::BitCast(di, shifted), hn::BitCast(di, hn::Set(d, kRoundMagic)));
    const V g = hn::Mul(hn::Sub(y, k), hn::Set(d, 0.6931471805599453)); // |g| <= ln 2 / 2
    // e^g by its Taylor series to g^11 (next term below 1e-14).
    V p = hn::Add(hn::Mul(g, hn::Set(d, 1.0 / 39916800.0)), hn::Set(d, 1.0 / 3628800.0));
    for (const double c : {1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                           1.0 / 6.0, 0.5, 1.0, 1.0})
        p = hn::Add(hn::Mul(p, g), hn::Set(d, c));
    const V scale = hn::BitCast(d, hn::ShiftLeft<52>(hn::Add(whole, hn::Set(di, 1023))));
    return hn::Mul(p, scale);
}

// sin r and cos r for |r| <= pi/4, by their Taylor series to r^15 and r^16 (next terms below
// 1e-17).
template <class D, class V>
HWY_INLINE V SinSeries(D d, V r)
{
    const V z = hn::Mul(r, r);
    V p = hn::Set(d, -1.0 / 1307674368000.0);
    for (const double c : {1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0,
                           -1.0 / 6.0, 1.0})
        p = hn::Add(hn::Mul(p, z), hn::Set(d, c));
    return hn::Mul(p, r);
}

template <class D, class V>
HWY_INLINE V CosSeries(D d, V r)
{
    const V z = hn::Mul(r, r);
    V p = hn::Set(d, 1.0 / 20922789888000.0);
    for (const double c : {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0,
                           1.0 / 24.0, -0.5, 1.0})
        p = hn::Add(hn::Mul(p, z), hn::Set(d, c));
    return p;
}

// x less the nearest whole number of quarter turns q, x - q pi/2, in [-pi/4, pi/4] but for
// rounding, for |x| up to about 1e6: pi/2 in two parts (the first of 27 bits, so that q times it
// is exact) keeps the reduction exact to double.
template <class D, class V>
HWY_INLINE V QuarterTurns(D d, V x, V& q)
{
    q = RoundWhole(d, hn::Mul(x, hn::Set(d, 0.63661977236758134)));
    const V high = hn::Set(d, 1.570796325802803);
    const V low = hn::Set(d, 9.920935796805404e-10);
    return hn::Sub(hn::Sub(x, hn::Mul(q, high)), hn::Mul(q, low));
}

// Mask of the lanes whose whole number q is odd.
template <class D, class V>
HWY_INLINE auto IsOdd(D d, V q)
{
    const V half = hn::Mul(q, hn::Set(d, 0.5));
    return hn::Ne(half, RoundWhole(d, half));
}

template <class D, class V>
HWY_INLINE V Sin(D d, V x)
{
    V q;
    const V r = QuarterTurns(d, x, q);
    // sin(r + q pi/2) is sin r, cos r, -sin r, -cos r for q mod 4 = 0, 1, 2, 3: the cosine for
    // odd q, negated where the whole half turns floor(q / 2) are odd.
    const auto odd = IsOdd(d, q);
    const V v = hn::IfThenElse(odd, CosSeries(d, r), SinSeries(d, r));
    const V halfTurns = hn::Mul(hn::Sub(q, hn::IfThenElseZero(odd, hn::Set(d, 1.0))), hn::Set(d, 0.5));
    return hn::IfThenElse(IsOdd(d, halfTurns), hn::Neg(v), v);
}

template <class D, class V>
HWY_INLINE V Tan(D d, V x)
{
    V q;
    const V r = QuarterTurns(d, x, q);
    const V s = SinSeries(d, r);
    const V c = CosSeries(d, r);
    // tan(r + pi/2) = -cos r / sin r.
    return hn::IfThenElse(IsOdd(d, q), hn::Neg(hn::Div(c, s)), hn::Div(s, c));
}

// tan x for a filter's frequency prewarp, 0 <= x < pi/2 (a NaN stays NaN): Moshier's rational
// form from the Cephes library on [0, pi/4] (tan y = y (Q(z) + z P(z)) / Q(z), z = y^2, good to
// about 1e-16 relative); above it the reciprocal of the complement's tangent. Rounded once to
// float it is the correctly rounded tangent over the filters' range (PrewarpTan.h).
template <class D, class V>
HWY_INLINE void PrewarpQuotient(D d, V y, V& num, V& q)
{
    const V z = hn::Mul(y, y);
    const V p = hn::Sub(hn::Mul(hn::Add(hn::Mul(hn::Set(d, -1.30936939181383777646e4), z),
                                        hn::Set(d, 1.15351664838587416140e6)),
                                z),
                        hn::Set(d, 1.79565251976484877988e7));
    q = hn::Add(z, hn::Set(d, 1.36812963470692954678e4));
    q = hn::Sub(hn::Mul(q, z), hn::Set(d, 1.32089234440210967447e6));
    q = hn::Add(hn::Mul(q, z), hn::Set(d, 2.50083801823357915839e7));
    q = hn::Sub(hn::Mul(q, z), hn::Set(d, 5.38695755929454629881e7));
    num = hn::Mul(y, hn::Add(q, hn::Mul(z, p)));
}

template <class D, class V>
HWY_INLINE V PrewarpTan(D d, V x)
{
    constexpr double kQuarterPi = 0.78539816339744830962;
    constexpr double kHalfPi = 1.57079632679489661923;
    V num, q;
#if HWY_TARGET == HWY_SCALAR
    // A plain comparison and selections on the one-lane target let the compiler keep the values
    // in registers and divide once (the same operations, so the same bits).
    const bool upper = x.raw > kQuarterPi;
    PrewarpQuotient(d, upper ? hn::Sub(hn::Set(d, kHalfPi), x) : x, num, q);
    return upper ? hn::Div(q, num) : hn::Div(num, q);
#else
    const auto upper = hn::Gt(x, hn::Set(d, kQuarterPi));
    PrewarpQuotient(d, hn::IfThenElse(upper, hn::Sub(hn::Set(d, kHalfPi), x), x), num, q);
    // One division for both halves.
    return hn::Div(hn::IfThenElse(upper, q, num), hn::IfThenElse(upper, num, q));
#endif
}

// tanh x = (e - 1) / (e + 1) with e = e^2|x| and the sign put back (|x| held at 10, where tanh
// is 1 in float); below 2^-12 the series x - x^3/3 + 2x^5/15 instead, as the quotient would
// lose digits to cancellation there.
template <class D, class V>
HWY_INLINE V Tanh(D d, V x)
{
    const V a = hn::Abs(x);
    const V e = Exp2(d, hn::Mul(hn::Min(a, hn::Set(d, 10.0)), hn::Set(d, 2.8853900817779268))); // 2 / ln 2
    const V one = hn::Set(d, 1.0);
    const V far = hn::Div(hn::Sub(e, one), hn::Add(e, one));
    const V z = hn::Mul(a, a);
    const V near = hn::Mul(a, hn::Add(one, hn::Mul(z, hn::Add(hn::Set(d, -1.0 / 3.0), hn::Mul(z, hn::Set(d, 2.0 / 15.0))))));
    const V t = hn::IfThenElse(hn::Lt(a, hn::Set(d, 1.0 / 4096.0)), near, far);
    return hn::IfThenElse(hn::Eq(x, x), hn::CopySign(t, x), x); // a NaN stays NaN
}

// SafeClamp (DspMath.h) as std::min(hi, std::max(lo, v)) compares, NaN and signed zeros included.
template <class V>
HWY_INLINE V ClampAsPlain(V v, V lo, V hi)
{
    const V low = hn::IfThenElse(hn::Lt(lo, v), v, lo);
    return hn::IfThenElse(hn::Lt(low, hi), low, hi);
}

} // namespace lane_math
} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // KESTRUNE_DSP_LANE_MATH_ENTER
