#pragma once

namespace kestrune::dsp {

// One envelope: times in seconds, sustain 0..1, curves -1..1 (0 is straight).
struct EnvelopeParams {
    float attack = 0.008f;
    float decay = 0.18f;
    float sustain = 0.72f;
    float release = 0.28f;
    float attack_curve = -0.35f;
    float decay_curve = -0.55f;
    float release_curve = -0.55f;
};

// The instance defaults; the shared envelope uses EnvelopeParams{}.
constexpr EnvelopeParams NeutralEnvelope() { return {0.0001f, 0.0001f, 1.0f, 0.0001f, 0.0f, 0.0f, 0.0f}; }
constexpr EnvelopeParams DefaultLayerFilterEnvelope() { return {0.002f, 0.24f, 0.0f, 0.2f, -0.45f, -0.45f, -0.45f}; }

} // namespace kestrune::dsp
