/*
 * Reads the wavetable bank at up to 64 separate points, a vector of samples at a time. Each
 * sample's morph position, phase and level index become one bank offset plus three fractions, from
 * which ReadAround interpolates. The code is compiled once per Highway target, and ChooseRuns
 * hands back one of those builds as a plain function pointer.
 */
#include "engine/dsp/WavetableReads.h"

#include <cstddef>
#include <cstdint>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/WavetableReads.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/WavetableReads-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE {
static_assert(kRunSamples % 16 == 0, "whole vectors of up to 16 lanes");

HWY_INLINE hn::Vec<D> ReadVector(const float* HWY_RESTRICT bank, const ReadPoints& points, std::size_t k)
{
    const D d;
    const DI di;
    // LocatePosition: GuardedClamp to 0..1 (not finite reads 0), 16 times, the lower position.
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto x = hn::LoadU(d, points.position + k);
    const auto clamped = hn::IfThenElse(hn::Gt(x, one), one, hn::IfThenElse(hn::Lt(x, zero), zero, x));
    const auto p = hn::Mul(hn::Set(d, 16.0f), hn::IfThenElseZero(hn::IsFinite(x), clamped));
    // p is not below 0, so truncation takes the lower position. The cap matters only at the top:
    // position 1.0 gives p = 16, held at i = 15 with fp = 1, while 0.53125 gives p = 8.5, i = 8
    // and fp = 0.5.
    const auto i = hn::Min(hn::ConvertTo(di, p), hn::Set(di, kLastPosition));
    const auto fp = hn::Sub(p, hn::ConvertTo(d, i));
    hn::Vec<DI> whole;
    hn::Vec<D> fs;
    PlaceInCycles(points.phase, k, whole, fs);
    const auto at = hn::Add(hn::LoadU(di, points.level + k), whole);
    const auto o = hn::Add(at, hn::Mul(i, hn::Set(di, kNextPosition)));
    return ReadAround(bank, o, fs, fp, hn::LoadU(d, points.fl + k));
}

void RunImpl(const float* bank, const ReadPoints& points, float weight, std::uint32_t samples, float* out)
{
    StoreReads([&](std::size_t k) { return ReadVector(bank, points, k); }, weight, samples, out);
}

} // namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::wavetable_reads {

HWY_EXPORT(RunImpl);

RunFunction ChooseRuns(bool vectors)
{
    // The static build is the baseline target's, fixed at compile time whatever the CPU offers.
    if (!vectors)
        return &HWY_STATIC_DISPATCH(RunImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(RunImpl));
}

} // namespace kestrune::dsp::wavetable_reads
#endif
