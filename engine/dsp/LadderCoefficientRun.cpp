#include "engine/dsp/LadderCoefficientRun.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/LadderCoefficientRun.cpp"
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

// SetCoefficients' cutoff terms, operation for operation in float (the tangent in double).
void RunLadderCoefficientsImpl(const LadderCoefficientLanes& p, std::size_t count)
{
    const D d;
    const DF df;
    static_assert(hn::MaxLanes(D()) <= kLadderCoefficientBlock);
    const std::size_t n = hn::Lanes(d);
    const VF one = hn::Set(df, 1.0f);
    for (std::size_t i = 0; i < count; i += n) {
        const VF fc = lane_math::ClampAsPlain(hn::Load(df, p.cutoffHz + i), hn::Set(df, 8.0f),
                                                  hn::Load(df, p.ceiling + i));
        const VF x = hn::Div(hn::Mul(fc, hn::Set(df, kPiF)), hn::Load(df, p.rate + i));
        // 0 < x < pi/2 here, so the tangent is finite and rounds as a plain conversion does.
        const VF tangent = hn::DemoteTo(df, lane_math::PrewarpTan(d, hn::PromoteTo(d, x)));
        const VF g = lane_math::ClampAsPlain(tangent, hn::Zero(df), hn::Set(df, 1.65f));
        const VF atMostOne = hn::IfThenElse(hn::Lt(g, one), g, one); // std::min(1.0f, g)
        hn::Store(g, df, p.g + i);
        hn::Store(hn::Div(g, hn::Add(one, g)), df, p.h + i);
        hn::Store(hn::Mul(hn::Sub(one, hn::Mul(hn::Set(df, 0.075f), atMostOne)), hn::Load(df, p.rawFeedback + i)), df, p.feedback + i);
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(RunLadderCoefficientsImpl);

void RunLadderCoefficients(const LadderCoefficientLanes& lanes, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(RunLadderCoefficientsImpl)(lanes, count);
}

} // namespace kestrune::dsp
#endif
