/*
 * Holds the settings of the master effects as plain data with defaults.
 */
#pragma once

namespace kestrune::dsp {

// Master effects and output stage (keys fx.*): five switches, then nineteen values.
struct EffectsParams {
    bool saturation_enabled = true;
    bool tone_enabled = true;
    bool chorus_enabled = true;
    // On by default, but delay_mix starts at 0, as do the chorus and reverb mixes.
    bool delay_enabled = true;
    bool reverb_enabled = true;
    float saturation = 0.03f;
    float tone = 0.0f;
    float chorus_mix = 0.0f;
    float chorus_rate = 0.27f;
    float chorus_depth = 3.5f;
    float delay_mix = 0.0f;
    float delay_time = 0.31f;
    float delay_feedback = 0.28f;
    float reverb_mix = 0.0f;
    float reverb_size = 0.62f;
    // The field gesture scales this by octaves within 0.1..30: a full Deep step takes 2.8 to about
    // 6.4.
    float reverb_decay = 2.8f;
    float reverb_damping = 0.48f;
    float reverb_width = 0.92f;
    float warmth = 0.0f;
    float trim = 1.0f;
    float resonance = 0.1f;
    float postTone = 0.0f;
    float stereoWidth = 1.0f;
    float brightness = 24000.0f;
};

} // namespace kestrune::dsp
