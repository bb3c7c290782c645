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

HWY_INLINE hn::Vec<D> ReadVector(const float* HWY_RESTRICT bank, const ReadPoints& points,
                                 const std::int32_t* HWY_RESTRICT at, const float* HWY_RESTRICT fs, std::size_t k,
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
    const auto o = hn::Add(hn::Load(di, at + k), hn::Mul(i, hn::Set(di, kNextPosition)));
    const auto f = hn::Load(d, fs + k);
    const auto v00 = Pair(bank, o, f);
    const auto v10 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition)), f);
    const auto v01 = Pair(bank, hn::Add(o, hn::Set(di, kNextLevel)), f);
    const auto v11 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition + kNextLevel)), f);
    const auto read = Lerp(Lerp(v00, v10, fp), Lerp(v01, v11, fp), hn::LoadU(d, points.fl + k));
    return hn::Add(hn::Zero(d), hn::Mul(weight, read));
}

// Each sample's place in its cycle as WavetableBank::CycleAt works it out, in double: the index
// of its lower sample (its level's index plus the whole sample) and the fraction to the next,
// for the samples 0 .. padded-1.
HWY_INLINE void PlaceInCycles(const ReadPoints& points, std::size_t padded, std::int32_t* HWY_RESTRICT at,
                              float* HWY_RESTRICT fs)
{
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> di;
    const hn::Rebind<float, decltype(dd)> df;
    constexpr std::size_t N = hn::MaxLanes(dd);
    const auto zero = hn::Zero(dd);
    const auto one = hn::Set(dd, 1.0);
    const auto length = hn::Set(dd, 2048.0);
    for (std::size_t k = 0; k < padded; k += N) {
        const auto phase = hn::LoadU(dd, points.phase + k);
        // A phase inside (0, 1) is its own cycle; a tiny negative one rounds up to 1, and NaN
        // and infinities, which read 0.
        auto cycle = hn::IfThenElse(hn::And(hn::Gt(phase, zero), hn::Lt(phase, one)), phase,
                                    hn::Sub(phase, hn::Floor(phase)));
        cycle = hn::IfThenElseZero(hn::Lt(cycle, one), cycle);
        const auto scaled = hn::Mul(length, cycle);
        const auto whole = hn::DemoteTo(di, scaled); // toward zero, as the cast to an index
        hn::StoreU(hn::Add(hn::LoadU(di, points.level + k), whole), di, at + k);
        hn::StoreU(hn::DemoteTo(df, hn::Sub(scaled, hn::PromoteTo(dd, whole))), df, fs + k);
    }
}

void RunImpl(const float* bank, const ReadPoints& points, float weight, std::uint32_t samples, float* out)
{
    const D d;
    constexpr std::size_t N = hn::MaxLanes(D());
    const std::size_t padded = (std::size_t{samples} + 15) / 16 * 16;
    HWY_ALIGN std::int32_t at[kRunSamples];
    HWY_ALIGN float fs[kRunSamples];
    PlaceInCycles(points, padded, at, fs);
    const auto w = hn::Set(d, weight);
    std::size_t k = 0;
    for (; k + N <= samples; k += N)
        hn::StoreU(ReadVector(bank, points, at, fs, k, w), d, out + k);
    if (k < samples) {
        HWY_ALIGN float last[N];
        hn::Store(ReadVector(bank, points, at, fs, k, w), d, last);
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
