#include "engine/dsp/WavetableReads.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/WavetableReads.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
static_assert(kRunSamples % 16 == 0, "whole vectors of up to 16 lanes");

// (1 - t) * a + t * b, as LerpExact computes it.
HWY_INLINE hn::Vec<D> Lerp(hn::Vec<D> a, hn::Vec<D> b, hn::Vec<D> t)
{
    const D d;
    return hn::Add(hn::Mul(hn::Sub(hn::Set(d, 1.0f), t), a), hn::Mul(t, b));
}

// The two samples of a cycle from index o, interpolated at fs.
HWY_INLINE hn::Vec<D> Pair(const float* HWY_RESTRICT bank, hn::Vec<DI> o, hn::Vec<D> fs)
{
    const D d;
    const DI di;
    return Lerp(hn::GatherIndex(d, bank, o), hn::GatherIndex(d, bank, hn::Add(o, hn::Set(di, 1))), fs);
}

HWY_INLINE hn::Vec<D> ReadVector(const float* HWY_RESTRICT bank, const ReadPoints& points, std::size_t k,
                                 hn::Vec<D> weight)
{
    const D d;
    const DI di;
    // LocatePosition: GuardedClamp to 0..1 (not finite reads 0), 16 times, the lower position.
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto x = hn::LoadU(d, points.position + k);
    const auto clamped = hn::IfThenElse(hn::Gt(x, one), one, hn::IfThenElse(hn::Lt(x, zero), zero, x));
    const auto p = hn::Mul(hn::Set(d, 16.0f), hn::IfThenElseZero(hn::IsFinite(x), clamped));
    const auto i = hn::Min(hn::ConvertTo(di, p), hn::Set(di, kLastPosition));
    const auto fp = hn::Sub(p, hn::ConvertTo(d, i));
    const auto o = hn::Add(hn::LoadU(di, points.at + k), hn::Mul(i, hn::Set(di, kNextPosition)));
    const auto fs = hn::LoadU(d, points.fs + k);
    const auto v00 = Pair(bank, o, fs);
    const auto v10 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition)), fs);
    const auto v01 = Pair(bank, hn::Add(o, hn::Set(di, kNextLevel)), fs);
    const auto v11 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition + kNextLevel)), fs);
    const auto read = Lerp(Lerp(v00, v10, fp), Lerp(v01, v11, fp), hn::LoadU(d, points.fl + k));
    return hn::Add(hn::Zero(d), hn::Mul(weight, read));
}

void RunImpl(const float* bank, const ReadPoints& points, float weight, std::uint32_t samples, float* out)
{
    const D d;
    constexpr std::size_t N = hn::MaxLanes(D());
    const auto w = hn::Set(d, weight);
    std::size_t k = 0;
    for (; k + N <= samples; k += N)
        hn::StoreU(ReadVector(bank, points, k, w), d, out + k);
    if (k < samples) {
        HWY_ALIGN float last[N];
        hn::Store(ReadVector(bank, points, k, w), d, last);
        for (std::size_t i = 0; k + i < samples; ++i)
            out[k + i] = last[i];
    }
}

} // namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::wavetable_reads {

HWY_EXPORT(RunImpl);

RunFunction ChooseRuns(bool vectors)
{
    if (!vectors)
        return &HWY_STATIC_DISPATCH(RunImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(RunImpl));
}

} // namespace kestrune::dsp::wavetable_reads
#endif
