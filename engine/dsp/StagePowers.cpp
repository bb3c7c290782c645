/*
 * Computes a run of power-curve values as exp2(exponent * log2(x)), one vector of doubles at a
 * time. Highway compiles the implementation once per enabled target by including the file again,
 * and StagePowers picks one of those builds at run time.
 */
#include "engine/dsp/StagePowers.h"

#include <algorithm>
#include <cstdint>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/StagePowers.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

using lane_math::Exp2;
using lane_math::Log2;

void StagePowersImpl(std::uint64_t firstDone, std::uint64_t length, float exponent, float* out, std::uint32_t n)
{
    const D d;
    const hn::Rebind<float, D> df;
    const std::uint32_t lanes = static_cast<std::uint32_t>(hn::Lanes(d));
    const V e = hn::Set(d, static_cast<double>(exponent));
    const V len = hn::Set(d, static_cast<double>(length));
    // The loop stores whole vectors: with four lanes, n = 5 writes eight powers here, and the
    // final copy hands the caller just five.
    HWY_ALIGN float powers[kMaxStagePowers + HWY_MAX_BYTES / sizeof(double)];
    n = std::min(n, kMaxStagePowers);
    // Sample counts stay far below 2^53, so they are exact in double.
    for (std::uint32_t k = 0; k < n; k += lanes) {
        const V done = hn::Iota(d, static_cast<double>(firstDone + k));
        // Rounding to float and back gives the x that StageEnvelope::Next passes to std::pow.
        const V x = hn::PromoteTo(d, hn::DemoteTo(df, hn::Div(done, len)));
        V y = hn::Mul(e, Log2(d, x));
        // Keeps 2^y a normal double; at -1000 the power already rounds to 0 as a float.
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
