// Reads of the wavetable bank across a run whose table spot holds: only the phase moves, so the
// spot's index and fractions are the same in every lane.
#include "engine/dsp/WavetableReads.h"

#include <cstddef>
#include <cstdint>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/dsp/WavetableHeldReads.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/WavetableReads-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE {

void HeldRunImpl(const float* bank, std::int32_t spot, float fp, float fl, const double* phase, float weight,
                 std::uint32_t samples, float* out)
{
    const D d;
    const DI di;
    const auto at = hn::Set(di, spot);
    const auto positions = hn::Set(d, fp);
    const auto levels = hn::Set(d, fl);
    const auto read = [&](std::size_t k) {
        hn::Vec<DI> whole;
        hn::Vec<D> fs;
        PlaceInCycles(phase, k, whole, fs);
        return ReadAround(bank, hn::Add(at, whole), fs, positions, levels);
    };
    StoreReads(read, weight, samples, out);
}

} // namespace kestrune::dsp::wavetable_reads::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "engine/dsp/ChosenTarget.h"

namespace kestrune::dsp::wavetable_reads {

HWY_EXPORT(HeldRunImpl);

HeldRunFunction ChooseHeldRuns(bool vectors)
{
    if (!vectors)
        return &HWY_STATIC_DISPATCH(HeldRunImpl);
    return ChosenEntry(HWY_DISPATCH_TABLE(HeldRunImpl));
}

} // namespace kestrune::dsp::wavetable_reads
#endif
