#pragma once
// The wavetable source of a voice. Per-sample code, included by the voice render only.
#include "engine/voice/Voice.h"

#include <cmath>

namespace kestrune::dsp {

inline float Voice::RenderWavetableSource(const Patch& patch)
{
    wavetablePitch_.target = patch.wavetable.pitch;
    const float pitch = wavetablePitch_.Next();
    if (pitch != wavetablePitchSemitones_) {
        wavetablePitchSemitones_ = pitch;
        wavetablePitchRatio_ = std::exp2(pitch / 12.0f);
    }
    const float hertz = vibratoRatios_[kSlotWavetable] * frequency_ * wavetablePitchRatio_;
    const float y = wavetable_.Next(patch.wavetable.table, patch.wavetable.position, hertz);
    return patch.mix.engine[kSlotWavetable].enabled ? y : 0.0f; // the oscillator advanced either way
}

} // namespace kestrune::dsp
