#include "engine/dsp/PowersOfTwo.h"

#include <algorithm>
#include <limits>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/PowersOfTwo.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;

// PowerOfTwo of one vector of floats. Below 128 the double power stays under the largest float,
// so the demotion rounds as the plain cast does on every target; from 128 on (and for NaN) the
// lanes take the plain function's infinity (and NaN) directly, as some targets' demotion holds
// infinities at the largest float.
HWY_INLINE hn::Vec<DF> PowersOf(hn::Vec<DF> x)
{
    const D d;
    const DF df;
    const auto y = hn::Max(hn::PromoteTo(d, hn::Min(x, hn::Set(df, 128.0f))), hn::Set(d, -1000.0));
    const auto power = hn::DemoteTo(df, lane_math::Exp2(d, y));
    const auto big = hn::IfThenElse(hn::Eq(x, x), hn::Set(df, std::numeric_limits<float>::infinity()), x);
    return hn::IfThenElse(hn::Lt(x, hn::Set(df, 128.0f)), power, big);
}

void PowersOfTwoImpl(const float* x, float* out, std::uint32_t n)
{
    const DF df;
    const std::uint32_t lanes = static_cast<std::uint32_t>(hn::Lanes(df));
    std::uint32_t k = 0;
    for (; k + lanes <= n; k += lanes)
        hn::StoreU(PowersOf(hn::LoadU(df, x + k)), df, out + k);
    if (k < n) {
        HWY_ALIGN float tail[HWY_MAX_BYTES / sizeof(double)] = {};
        std::copy(x + k, x + n, tail);
        hn::Store(PowersOf(hn::Load(df, tail)), df, tail);
        std::copy(tail, tail + (n - k), out + k);
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp {

HWY_EXPORT(PowersOfTwoImpl);

void PowersOfTwo(const float* x, float* out, std::uint32_t n)
{
    HWY_DYNAMIC_DISPATCH(PowersOfTwoImpl)(x, out, n);
}

} // namespace kestrune::dsp
#endif
