// The pieces of a wavetable read over Highway's lanes, included once per target by the files that
// read the bank in vectors (WavetableReads.cpp, WavetableHeldReads.cpp) after <hwy/highway.h>.
// Each lane performs WavetableBank::ReadAt's operations in its order, so every target gives the
// same bits as the plain read.
#include <cstddef>
#include <cstdint>

#include "engine/dsp/WavetableReads.h"

#include <hwy/highway.h>

#if defined(KESTRUNE_DSP_WAVETABLE_READS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KESTRUNE_DSP_WAVETABLE_READS_INL_H_
#undef KESTRUNE_DSP_WAVETABLE_READS_INL_H_
#else
#define KESTRUNE_DSP_WAVETABLE_READS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;

// (1 - t) * a + t * b, as LerpExact computes it.
HWY_INLINE hn::Vec<D> Lerp(hn::Vec<D> a, hn::Vec<D> b, hn::Vec<D> t)
{
    const D d;
    return hn::Add(hn::Mul(hn::Sub(hn::Set(d, 1.0f), t), a), hn::Mul(t, b));
}

// The two neighbouring samples from each lane's index, interpolated at fs. With hardware gathers
// (AVX2 and wider) both come in one 64-bit lane: a pair gathers half the elements of two 32-bit
// gathers, and a gather's time grows with its elements (about 11 % off a vector run of reads on
// AVX2, the pairs' shuffles included); the emulated gathers of narrower targets take fewer
// instructions as two 32-bit ones.
HWY_INLINE hn::Vec<D> Pair(const float* HWY_RESTRICT bank, hn::Vec<DI> o, hn::Vec<D> fs)
{
    const D d;
#if !HWY_ARCH_X86 || HWY_TARGET > HWY_AVX2
    return Lerp(hn::GatherIndex(d, bank, o), hn::GatherIndex(d, bank, hn::Add(o, hn::Set(DI(), 1))), fs);
#else
    const hn::Repartition<std::uint64_t, D> du;
    const hn::RebindToSigned<decltype(du)> dw;
    const hn::Half<DI> dh;
    const auto* pairs = reinterpret_cast<const std::uint64_t*>(bank);
    const auto bytes = hn::ShiftLeft<2>(o); // sizeof(float) per index
    const auto lower = hn::BitCast(d, hn::GatherOffset(du, pairs, hn::PromoteTo(dw, hn::LowerHalf(dh, bytes))));
    const auto upper = hn::BitCast(d, hn::GatherOffset(du, pairs, hn::PromoteTo(dw, hn::UpperHalf(dh, bytes))));
    return Lerp(hn::ConcatEven(d, upper, lower), hn::ConcatOdd(d, upper, lower), fs);
#endif
}

// The four pairs around index o (the lower level at the lower position), each interpolated at
// fs, then across the positions at fp and the levels at fl.
HWY_INLINE hn::Vec<D> ReadAround(const float* HWY_RESTRICT bank, hn::Vec<DI> o, hn::Vec<D> fs, hn::Vec<D> fp,
                                 hn::Vec<D> fl)
{
    const DI di;
    const auto v00 = Pair(bank, o, fs);
    const auto v10 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition)), fs);
    const auto v01 = Pair(bank, hn::Add(o, hn::Set(di, kNextLevel)), fs);
    const auto v11 = Pair(bank, hn::Add(o, hn::Set(di, kNextPosition + kNextLevel)), fs);
    return Lerp(Lerp(v00, v10, fp), Lerp(v01, v11, fp), fl);
}

// Each sample's place in its cycle as WavetableBank::CycleAt works it out, in double: the whole
// sample (toward zero, as the cast to an index) and the fraction to the next.
template <class DD>
HWY_INLINE void PlaceInCycle(DD dd, hn::Vec<DD> phase, hn::Vec<hn::Rebind<std::int32_t, DD>>& whole,
                             hn::Vec<hn::Rebind<float, DD>>& fraction)
{
    const auto one = hn::Set(dd, 1.0);
    // A phase inside (0, 1) is its own cycle; a tiny negative one rounds up to 1, and NaN and
    // infinities, which read 0.
    auto cycle = hn::IfThenElse(hn::And(hn::Gt(phase, hn::Zero(dd)), hn::Lt(phase, one)), phase,
                                hn::Sub(phase, hn::Floor(phase)));
    cycle = hn::IfThenElseZero(hn::Lt(cycle, one), cycle);
    const auto scaled = hn::Mul(hn::Set(dd, 2048.0), cycle);
    whole = hn::DemoteTo(hn::Rebind<std::int32_t, DD>(), scaled);
    fraction = hn::DemoteTo(hn::Rebind<float, DD>(), hn::Sub(scaled, hn::PromoteTo(dd, whole)));
}

// PlaceInCycle for the lanes of the float vector from phases[k], in registers: two double
// vectors make one float vector.
HWY_INLINE void PlaceInCycles(const double* HWY_RESTRICT phases, std::size_t k, hn::Vec<DI>& whole,
                              hn::Vec<D>& fraction)
{
#if HWY_TARGET == HWY_SCALAR
    const hn::Rebind<double, D> dd;
    PlaceInCycle(dd, hn::LoadU(dd, phases + k), whole, fraction);
#else
    const D d;
    const DI di;
    const hn::Repartition<double, D> dd;
    constexpr std::size_t half = hn::MaxLanes(dd);
    hn::Vec<hn::Half<DI>> lowerWhole, upperWhole;
    hn::Vec<hn::Half<D>> lowerFraction, upperFraction;
    PlaceInCycle(dd, hn::LoadU(dd, phases + k), lowerWhole, lowerFraction);
    PlaceInCycle(dd, hn::LoadU(dd, phases + k + half), upperWhole, upperFraction);
    whole = hn::Combine(di, upperWhole, lowerWhole);
    fraction = hn::Combine(d, upperFraction, lowerFraction);
#endif
}

// out[k] = 0 + weight * read(k) for k < samples, read(k) giving vector k / N; the reads past
// samples in the last vector are made and dropped.
template <class Read>
HWY_INLINE void StoreReads(Read read, float weight, std::uint32_t samples, float* HWY_RESTRICT out)
{
    const D d;
    constexpr std::size_t N = hn::MaxLanes(D());
    const auto w = hn::Set(d, weight);
    std::size_t k = 0;
    for (; k + N <= samples; k += N)
        hn::StoreU(hn::Add(hn::Zero(d), hn::Mul(w, read(k))), d, out + k);
    if (k < samples) {
        HWY_ALIGN float last[N];
        hn::Store(hn::Add(hn::Zero(d), hn::Mul(w, read(k))), d, last);
        for (std::size_t i = 0; k + i < samples; ++i)
            out[k + i] = last[i];
    }
}

} // namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
