#include "engine/dsp/SvfCoefficientRun.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/SvfCoefficientRun.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/DspConstants.h"
#include "engine/dsp/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One float lane per double lane, as the tangent runs in double.
using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;
using VF = hn::Vec<DF>;

using lane_math::ClampAsPlain;

// The float steps of a block of entries; g, the tangent rounded to float, comes from `tangent`.
template <class DF, class VF = hn::Vec<DF>, class Tangent>
HWY_INLINE void SvfCoefficientsAt(DF df, const SvfCoefficientLanes& p, std::size_t i, Tangent tangent)
{
    const VF one = hn::Set(df, 1.0f);
    const VF fc = ClampAsPlain(hn::Load(df, p.cutoffHz + i), hn::Set(df, 8.0f), hn::Load(df, p.ceiling + i));
    const VF r = ClampAsPlain(hn::Load(df, p.resonance + i), hn::Zero(df), hn::Set(df, 0.995f));
    const VF x = hn::Div(hn::Mul(fc, hn::Set(df, kPiF)), hn::Load(df, p.rate + i));
    // 0 < x < pi/2 here, so the tangent is finite and rounds as a plain conversion does.
    const VF g = tangent(x);
    const VF k = hn::Div(one, hn::Add(hn::Mul(hn::Mul(hn::Set(df, 19.5f), r), r), hn::Set(df, 0.5f)));
    const VF a1 = hn::Div(one, hn::Add(one, hn::Mul(g, hn::Add(g, k))));
    const VF a2 = hn::Mul(a1, g);
    hn::Store(g, df, p.g + i);
    hn::Store(k, df, p.k + i);
    hn::Store(a1, df, p.a1 + i);
    hn::Store(a2, df, p.a2 + i);
    hn::Store(hn::Mul(a2, g), df, p.a3 + i);
}

void RunSvfCoefficientsImpl(const SvfCoefficientLanes& p, std::size_t count)
{
    const D d;
    const DF df;
    const auto tangent = [&](VF x) { return hn::DemoteTo(df, lane_math::PrewarpTan(d, hn::PromoteTo(d, x))); };
#if HWY_TARGET == HWY_SCALAR
    for (std::size_t i = 0; i < count; ++i)
        SvfCoefficientsAt(df, p, i, tangent);
#else
    // The float steps on full vectors, two double vectors' worth, whose divisions cost a half one's
    // each; the tangent on each half.
    const hn::Twice<DF> df2;
    const std::size_t n = hn::Lanes(df2);
    for (std::size_t i = 0; i < count; i += n) {
        SvfCoefficientsAt(df2, p, i, [&](hn::Vec<hn::Twice<DF>> x) {
            return hn::Combine(df2, tangent(hn::UpperHalf(df, x)), tangent(hn::LowerHalf(df, x)));
        });
    }
#endif
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunSvfCoefficientsImpl);

void RunSvfCoefficients(const SvfCoefficientLanes& lanes, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(RunSvfCoefficientsImpl)(lanes, count);
}

} // namespace kestrune::dsp
#endif
