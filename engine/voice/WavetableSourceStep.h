#pragma once
// The wavetable source of a voice. Per-sample code, included by the voice render only.
#include "engine/voice/Voice.h"

#include <algorithm>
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
    // The pitch smoother and the reader do not feed each other, so each steps the run in a loop
    // of its own: the pitch first, per sample only until it holds, then the reader over the
    // frequencies it gave.
    constexpr std::uint32_t kChunk = 64;
    float hertz[kChunk];
    wavetablePitch_.target = patch.wavetable.pitch;
    for (std::uint32_t start = 0; start < samples; start += kChunk) {
        const std::uint32_t n = std::min(kChunk, samples - start);
        std::uint32_t j = 0;
        for (; j < n && !(wavetablePitch_.Holds() && wavetablePitch_.current == wavetablePitchSemitones_); ++j) {
            const float pitch = wavetablePitch_.Next();
            if (pitch != wavetablePitchSemitones_) {
                wavetablePitchSemitones_ = pitch;
                wavetablePitchRatio_ = std::exp2(pitch / 12.0f);
            }
            hertz[j] = voiceHz[start + j] * wavetablePitchRatio_;
        }
        for (; j < n; ++j)
            hertz[j] = voiceHz[start + j] * wavetablePitchRatio_;
        wavetable_.Run(patch.wavetable.table, patch.wavetable.position, hertz, out + start, n);
    }
    if (!patch.mix.engine[kSlotWavetable].enabled) // the oscillator advanced either way
        std::fill(out, out + samples, 0.0f);
}

} // namespace kestrune::dsp
