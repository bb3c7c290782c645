#include "engine/voice/VoiceLaneGroup.h"

#include <cstdint>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/VoiceLaneOscillatorPair.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/VoiceLaneOscillators-inl.h"

// The oscillators of two groups run as a pair, compiled apart from a group's own
// (VoiceLaneGroup.cpp) so that the two build in parallel.

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

void RunOscillatorPair(VoiceLaneGroup& a, VoiceLaneGroup& b, std::uint32_t count, int liveness,
                       float (*outA)[VoiceLaneGroup::kLanes], float (*outB)[VoiceLaneGroup::kLanes])
{
    switch (static_cast<Liveness>(liveness)) {
    case Liveness::kAll: OscillatorPair<Liveness::kAll>(a, b, count, outA, outB); break;
    case Liveness::kFixed: OscillatorPair<Liveness::kFixed>(a, b, count, outA, outB); break;
    case Liveness::kMoving: OscillatorPair<Liveness::kMoving>(a, b, count, outA, outB); break;
    }
}

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
