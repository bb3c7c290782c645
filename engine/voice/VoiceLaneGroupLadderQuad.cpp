#include "engine/voice/VoiceLaneGroup.h"

#include <cstddef>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneGroupLadderQuad.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneSlices-inl.h"

// The slices of four groups whose classic filters run ladder lanes and whose layer filters run
// none, in one sample loop, compiled apart from the pairs so that they build in parallel.

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

void RunLadderSliceQuad(const SliceInput* const* inputs, std::uint32_t count, std::size_t lane0, bool tones,
                        int liveness)
{
    switch (static_cast<Liveness>(liveness)) {
    case Liveness::kAll:
        tones ? RunLadderSlices4<true, Liveness::kAll>(inputs, count, lane0)
              : RunLadderSlices4<false, Liveness::kAll>(inputs, count, lane0);
        break;
    case Liveness::kFixed:
        tones ? RunLadderSlices4<true, Liveness::kFixed>(inputs, count, lane0)
              : RunLadderSlices4<false, Liveness::kFixed>(inputs, count, lane0);
        break;
    case Liveness::kMoving:
        tones ? RunLadderSlices4<true, Liveness::kMoving>(inputs, count, lane0)
              : RunLadderSlices4<false, Liveness::kMoving>(inputs, count, lane0);
        break;
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
