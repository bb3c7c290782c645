#include "engine/dsp/LaneMath.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/LaneMath.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// r rounded to float as IEEE rounding does on every target: the lowest build's demotion holds
// infinities and overflows at the largest float, so magnitudes from the first one that rounds
// up past it become infinities here.
HWY_INLINE hn::Vec<hn::Rebind<float, D>> ToFloat(D d, V r)
{
    const hn::Rebind<float, D> df;
    const auto overflows = hn::Ge(hn::Abs(r), hn::Set(d, 0x1.ffffffp127));
    // The mask carried over to the float lanes as a value (masks of different lane sizes do not
    // convert).
    const auto overflowing =
        hn::Eq(hn::DemoteTo(df, hn::IfThenElseZero(overflows, hn::Set(d, 1.0))), hn::Set(df, 1.0f));
    const auto rounded = hn::DemoteTo(df, r);
    return hn::IfThenElse(overflowing, hn::CopySign(hn::Set(df, std::numeric_limits<float>::infinity()), rounded),
                          rounded);
}

// out[k] = float(f(double(x[k]))), a vector of lanes at a time; the tail through a padded copy.
template <class F>
HWY_INLINE void Apply(const float* x, float* out, std::size_t n, F f)
{
    const D d;
    const hn::Rebind<float, D> df;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + lanes <= n; k += lanes)
        hn::StoreU(ToFloat(d, f(d, hn::PromoteTo(d, hn::LoadU(df, x + k)))), df, out + k);
    if (k < n) {
        HWY_ALIGN float in[HWY_MAX_BYTES / sizeof(double)] = {};
        HWY_ALIGN float result[HWY_MAX_BYTES / sizeof(double)];
        std::copy(x + k, x + n, in);
        hn::Store(ToFloat(d, f(d, hn::PromoteTo(d, hn::Load(df, in)))), df, result);
        std::copy(result, result + (n - k), out + k);
    }
}

void TanRun(const float* x, float* out, std::size_t n)
{
    Apply(x, out, n, [](D d, V v) {
        // The prewarp tangent over 0 <= x < pi/2 (the plain PrewarpTan bit for bit), the general
        // reduction elsewhere.
        const auto prewarp = hn::And(hn::Ge(v, hn::Zero(d)), hn::Lt(v, hn::Set(d, 1.57079632679489661923)));
        const V near = lane_math::PrewarpTan(d, v);
        if (hn::AllTrue(d, prewarp))
            return near;
        return hn::IfThenElse(prewarp, near, lane_math::Tan(d, v));
    });
}

void TanhRun(const float* x, float* out, std::size_t n)
{
    Apply(x, out, n, [](D d, V v) { return lane_math::Tanh(d, v); });
}

void SinRun(const float* x, float* out, std::size_t n)
{
    Apply(x, out, n, [](D d, V v) { return lane_math::Sin(d, v); });
}

void Exp2Run(const float* x, float* out, std::size_t n)
{
    Apply(x, out, n, [](D d, V v) {
        // Held within -1000 .. 1000, where the series holds; the float results are the same.
        const V y = hn::Min(hn::Max(v, hn::Set(d, -1000.0)), hn::Set(d, 1000.0));
        return hn::IfThenElse(hn::Eq(v, v), lane_math::Exp2(d, y), v);
    });
}

void Log2Run(const float* x, float* out, std::size_t n)
{
    Apply(x, out, n, [](D d, V v) {
        const V zero = hn::Zero(d);
        const V infinity = hn::Set(d, std::numeric_limits<double>::infinity());
        const auto normal = hn::And(hn::Gt(v, zero), hn::Lt(v, infinity)); // every positive float widened is normal
        V r = lane_math::Log2(d, hn::IfThenElse(normal, v, hn::Set(d, 1.0)));
        r = hn::IfThenElse(hn::Eq(v, zero), hn::Neg(infinity), r);
        r = hn::IfThenElse(hn::Eq(v, infinity), infinity, r);
        return hn::IfThenElse(hn::Or(normal, hn::Or(hn::Eq(v, zero), hn::Eq(v, infinity))), r,
                              hn::Set(d, std::numeric_limits<double>::quiet_NaN()));
    });
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp {

HWY_EXPORT(TanRun);
HWY_EXPORT(TanhRun);
HWY_EXPORT(SinRun);
HWY_EXPORT(Exp2Run);
HWY_EXPORT(Log2Run);

void PowersOfTwo(const float* x, float* out, std::uint32_t n) { HWY_DYNAMIC_DISPATCH(Exp2Run)(x, out, n); }

LaneMath ChooseLaneMath()
{
    LaneMath m;
    m.tan = ChosenEntry(HWY_DISPATCH_TABLE(TanRun));
    m.tanh = ChosenEntry(HWY_DISPATCH_TABLE(TanhRun));
    m.sin = ChosenEntry(HWY_DISPATCH_TABLE(SinRun));
    m.exp2 = ChosenEntry(HWY_DISPATCH_TABLE(Exp2Run));
    m.log2 = ChosenEntry(HWY_DISPATCH_TABLE(Log2Run));
    return m;
}

} // namespace kestrune::dsp
#endif
