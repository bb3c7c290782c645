#include "engine/voice/UnisonWaves.h"

#include <type_traits>

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/voice/UnisonStackDefaultWaves.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"
#include "engine/voice/UnisonSample-inl.h"
#include "engine/voice/UnisonStackRows-inl.h"

// The stacks' rows for the default patch's waves with their tests folded away, in a unit of their
// own beside the stacks' other sets (UnisonStacks.cpp calls them on the same target).
HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::HWY_NAMESPACE {

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
void RunDefaultWaveRows(UnisonStacks& s) { RunRows(s, std::integral_constant<unsigned, kSaw | kSine | kSquare>()); }
#endif

} // namespace kestrune::dsp::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
