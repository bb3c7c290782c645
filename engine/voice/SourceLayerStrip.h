#pragma once
// The strip every source passes through: layer filter, tone tilt, drive, amplitude envelope and
// level, with the slot's peak meter and its effect sends. Per-sample code, included by the voice
// render only.
#include "engine/dsp/PowerOfTwo.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

inline StereoSample Voice::RenderSourceLayer(const Patch& patch, int slot, StereoSample in)
{
    if (slot >= kSourceSlotCount)
        return in;
    const SourceLayer& layer = patch.mix.engine[slot];
    if (!layer.enabled)
        return {}; // nothing of the slot advances
    sourceMask_ |= static_cast<std::uint8_t>(1u << slot);
    float left = in.left;
    float right = in.right;

    const float fe = layerFilterEnvelopes_[slot].Next();
    if (layer.filter_enabled) {
        const float exponent = (fe - layer.filter_env.sustain) * layer.filter_amount * 6.0f;
        if (exponent != layerCutoffExponent_[slot]) {
            layerCutoffExponent_[slot] = exponent;
            layerCutoffPower_[slot] = PowerOfTwo(exponent);
        }
        const float ceiling = static_cast<float>(0.44 * oversampledRate_);
        const float cutoff = std::clamp(layerCutoffPower_[slot] * layer.filter_cutoff, 18.0f, ceiling);
        // The layers of a voice often share their filter settings: the last layer set lends its
        // coefficients when they match.
        StereoVoiceFilter& f = layerFilters_[slot];
        f.SetParams(cutoff, layer.filter_resonance, 0.0f, layer.filter_model, layer.filter_mode,
                    lastLayerSlot_ >= 0 ? &layerFilters_[lastLayerSlot_] : nullptr);
        lastLayerSlot_ = slot;
        f.Process(left, right);
    }

    const float tone = std::clamp(layer.tone, -1.0f, 1.0f);
    if (std::fabs(tone) > 1e-5f) {
        float* low = layerToneLow_[slot];
        low[0] += (left - low[0]) * layerToneCoefficient_;
        low[1] += (right - low[1]) * layerToneCoefficient_;
        const float tilt = tone > 0.0f ? 1.35f * tone : tone;
        left = low[0] + (1.0f + tilt) * (left - low[0]);
        right = low[1] + (1.0f + tilt) * (right - low[1]);
    }

    layerDrives_[slot].Process(left, right, layer.drive);

    const float ae = layerAmpEnvelopes_[slot].Next();
    const float level = std::clamp(layer.level, 0.0f, 2.0f);
    const float wetLeft = left * level * ae;
    const float wetRight = right * level * ae;
    meters_[slot] = std::max(meters_[slot], std::max(std::fabs(wetLeft), std::fabs(wetRight)));
    if (layer.delay_send_enabled) {
        const float send = std::clamp(layer.delay_send, 0.0f, 1.0f);
        sendAccumulators_[0] += wetLeft * send;
        sendAccumulators_[1] += wetRight * send;
    }
    if (layer.reverb_send_enabled) {
        const float send = std::clamp(layer.reverb_send, 0.0f, 1.0f);
        sendAccumulators_[2] += wetLeft * send;
        sendAccumulators_[3] += wetRight * send;
    }
    // A gated source held at note-off keeps its level; meters and sends above used the envelope.
    const float hold = releaseLevels_[1 + slot];
    if (hold >= 0.0f)
        return {left * level * hold, right * level * hold};
    return {wetLeft, wetRight};
}

} // namespace kestrune::dsp
