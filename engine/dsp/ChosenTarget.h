#pragma once
// Included in the HWY_ONCE part of a file compiled per SIMD target, after Highway.
#include "engine/dsp/SimdTargets.h"

#include <hwy/targets.h>

#include <cstddef>

namespace kestrune::dsp {

// The entry of a Highway dispatch table (HWY_DISPATCH_TABLE) for the best target allowed now
// (SimdTargets.h). Owners take it when they are made or prepared, so the audio thread calls it
// directly. The targets are the ones found at start-up, not hwy::SupportedTargets(), which asks
// the processor again at every call: every voice of every engine made takes several entries.
template <class Function, std::size_t N>
Function ChosenEntry(Function const (&table)[N])
{
    hwy::GetChosenTarget().Update(AllowedSimdTargets());
    return table[hwy::GetChosenTarget().GetIndex()];
}

} // namespace kestrune::dsp
