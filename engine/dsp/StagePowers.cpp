#include "engine/dsp/StagePowers.h"

#include <algorithm>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/StagePowers.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

constexpr double kRoundMagic = 6755399441055744.0;    // 1.5 * 2^52
constexpr double kExponentMagic = 4503599627370496.0; // 2^52

// log2(x) for positive normal x.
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

void StagePowersImpl(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n)
{
    const D d;
    const hn::Rebind<float, D> df;
    const std::uint32_t lanes = static_cast<std::uint32_t>(hn::Lanes(d));
    const V e = hn::Set(d, static_cast<double>(exponent));
    const V len = hn::Set(d, static_cast<double>(length));
    HWY_ALIGN float powers[kMaxStagePowers + HWY_MAX_BYTES / sizeof(double)];
    n = std::min(n, kMaxStagePowers);
    // Sample counts stay far below 2^53, so they are exact in double.
    for (std::uint32_t k = 0; k < n; k += lanes) {
        const V done = hn::Iota(d, static_cast<double>(firstDone + k));
        const V x = hn::PromoteTo(d, hn::DemoteTo(df, hn::Div(done, len)));
        V y = hn::Mul(e, Log2(d, x));
        y = hn::IfThenElse(hn::Lt(y, hn::Set(d, -1000.0)), hn::Set(d, -1000.0), y);
        hn::Store(hn::DemoteTo(df, Exp2(d, y)), df, powers + k);
    }
    std::copy(powers, powers + n, out);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(StagePowersImpl);

void StagePowers(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n)
{
    HWY_DYNAMIC_DISPATCH(StagePowersImpl)(firstDone, length, exponent, out, n);
}

} // namespace kestrune::dsp
#endif
