#pragma once
// Included in the HWY_ONCE part of a file compiled per SIMD target, after Highway.
#include <hwy/targets.h>

#include <cstddef>

namespace kestrune::dsp {

// The entry of a Highway dispatch table (HWY_DISPATCH_TABLE) for the best target allowed now
// (SimdTargets.h). Owners take it when they are prepared, so the audio thread calls it directly.
template <class Function, std::size_t N>
Function ChosenEntry(Function const (&table)[N])
{
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    return table[hwy::GetChosenTarget().GetIndex()];
}

} // namespace kestrune::dsp
