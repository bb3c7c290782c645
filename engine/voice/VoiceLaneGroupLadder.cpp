#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroupLadder.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneSlices-inl.h"

// The slices of groups with ladder lanes: the ladder's recursion is the longest body of the
// group's run, compiled here apart from the rest of it (VoiceLaneGroup.cpp) and from the pairs'
// (VoiceLaneGroupLadderPair.cpp).

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

void RunLadderSlice(VoiceLaneGroup& g, std::uint32_t count, std::size_t lane0, bool tones, bool anyOscillators,
                    const float (*oscillators)[VoiceLaneGroup::kLanes])
{
    tones ? RunSliceOf<true, true>(g, count, lane0, anyOscillators, oscillators)
          : RunSliceOf<true, false>(g, count, lane0, anyOscillators, oscillators);
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
