#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroupPlainPair.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneSlices-inl.h"

// The slices of two groups run as a pair where both are plain ones (PlainSlice), compiled apart
// from the other pairs' (VoiceLaneGroupPair.cpp) so that the units build in parallel.

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

void RunPlainSlicePair(const SliceInput& a, const SliceInput& b, std::uint32_t count, std::size_t lane0, bool tones,
                       int liveness)
{
    const auto live = static_cast<Liveness>(liveness);
    tones ? RunSlicePairLive<false, true, true>(a, b, count, lane0, live)
          : RunSlicePairLive<false, false, true>(a, b, count, lane0, live);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
