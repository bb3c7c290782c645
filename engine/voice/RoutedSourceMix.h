#pragma once
// The source step of a voice with typed engine routes. Per-sample code, included by the voice
// render only.
#include "engine/voice/Voice.h"

namespace kestrune::dsp {

inline StereoSample Voice::MixRoutedSources(const Patch& patch, float env, int primarySlot)
{
    switch (primarySlot) {
    case kSlotSubtractive: return SubtractiveChain(patch, env);
    case kSlotFm: return FmChain(patch);
    case kSlotAdditive: return AdditiveChain(patch);
    default: return RenderHybridMix(patch, env);
    }
}

} // namespace kestrune::dsp
