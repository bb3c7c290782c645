#pragma once
// The wavetable source of a voice. Per-sample code, included by the voice render only.
#include "engine/voice/Voice.h"

#include <cmath>

namespace kestrune::dsp {

inline float Voice::RenderWavetableSource(const Patch& patch)
{
    return RenderWavetableSource(patch, vibratoRatios_[kSlotWavetable] * frequency_);
}

inline float Voice::RenderWavetableSource(const Patch& patch, float voiceHz)
{
    wavetablePitch_.target = patch.wavetable.pitch;
    const float pitch = wavetablePitch_.Next();
    if (pitch != wavetablePitchSemitones_) {
        wavetablePitchSemitones_ = pitch;
        wavetablePitchRatio_ = std::exp2(pitch / 12.0f);
    }
    const float hertz = voiceHz * wavetablePitchRatio_;
    const float y = wavetable_.Next(patch.wavetable.table, patch.wavetable.position, hertz);
    return patch.mix.engine[kSlotWavetable].enabled ? y : 0.0f; // the oscillator advanced either way
}

inline void Voice::RenderWavetableSource(const Patch& patch, const float* voiceHz, float* out, std::uint32_t samples)
{
    // A loop of its own: the reads of neighbouring samples overlap, which they cannot inside a
    // front end that runs every source of a sample before the next.
    for (std::uint32_t j = 0; j < samples; ++j)
        out[j] = RenderWavetableSource(patch, voiceHz[j]);
}

} // namespace kestrune::dsp
