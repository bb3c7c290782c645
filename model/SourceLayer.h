#pragma once
#include "model/Envelope.h"
#include "model/PatchEnums.h"

#include <cstddef>

namespace kestrune::dsp {

// Source slots: every per-source array uses this numbering. Slot 3 is a spare
// that never sounds and has no keys, controls or locks.
inline constexpr int kSourceSlotCount = 5;
inline constexpr int kSlotSubtractive = 0;
inline constexpr int kSlotFm = 1;
inline constexpr int kSlotAdditive = 2;
inline constexpr int kSlotSpare = 3;
inline constexpr int kSlotWavetable = 4;

// Per-source mix, amplitude and filter record (keys mix.engine<slot>.*).
struct SourceLayer {
    float vibrato_rate = 5.0f;
    float vibrato_depth = 0.0f;
    bool enabled = true;
    float level = 1.0f;
    float drive = 0.0f;
    float tone = 0.0f;
    EnvelopeParams amp_env = NeutralEnvelope();
    EnvelopeParams filter_env = DefaultLayerFilterEnvelope();
    bool filter_enabled = true;
    FilterModel filter_model = FilterModel::Multimode;
    FilterMode filter_mode = FilterMode::LowPass;
    float filter_cutoff = 24000.0f;
    float filter_resonance = 0.08f;
    float filter_amount = 0.18f;
    bool delay_send_enabled = true;
    bool reverb_send_enabled = true;
    float delay_send = 1.0f;
    float reverb_send = 1.0f;
};

void DefaultConstructSourceLayers(SourceLayer* first, std::size_t count);

} // namespace kestrune::dsp
