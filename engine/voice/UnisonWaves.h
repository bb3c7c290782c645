#pragma once
#include <cstdint>

namespace kestrune::dsp {

// Unison voices of the classic oscillators side by side in vector lanes: per voice the waveform
// readers of BlepOscillator (the lane blocks of LaneBlocks-inl.h), so every lane gives the scalar
// result bit for bit. Arrays hold kMaxVoices entries; voices past `count` are ignored.
struct UnisonWaves {
    static constexpr std::uint32_t kMaxVoices = 8;

    // In: the oscillators' states and the patch's waveform weights.
    alignas(64) double phase1[kMaxVoices], increment1[kMaxVoices], width1[kMaxVoices];
    alignas(64) double phase2[kMaxVoices], increment2[kMaxVoices], width2[kMaxVoices];
    alignas(32) float triangle1[kMaxVoices], triangle2[kMaxVoices];
    float saw = 0.0f, sine = 0.0f, square = 0.0f, triangle = 0.0f, normaliser = 1.0f, level1 = 1.0f, level2 = 0.0f;
    int wave2 = 0; // the second oscillator's ClassicWave
    std::uint32_t count = 0;

    // Out: each voice's sample before its centre gain and pan, the phases moved on, and the
    // triangle integrators (the second only moves for a triangle wave).
    alignas(32) float voice[kMaxVoices];
    alignas(64) double next1[kMaxVoices], next2[kMaxVoices];
};

// Runs on the best target allowed (SimdTargets.h).
void RenderUnisonWaves(UnisonWaves& w);

} // namespace kestrune::dsp
