#pragma once

#include "engine/dsp/FastTanh.h"

#include <algorithm>

namespace kestrune::dsp {

// Normalised tanh drive of a stereo pair: x -> tanh(g x) / tanh(g) with g = 1 + 10 * amount, so a
// full-scale input stays at 1 and small signals gain g / tanh(g). Amount 0 leaves the pair untouched.
class SoftDrive {
public:
    void Process(float& left, float& right, float amount) {
        float g = 0.0f;
        float tanhGain = 0.0f;
        if (!Gains(amount, g, tanhGain)) return;
        left = DriveShape(left, g, tanhGain);
        right = DriveShape(right, g, tanhGain);
    }

    float Gain() const { return gain_; }

    // What Process uses for `amount`: false when it leaves the pair untouched (a NaN amount
    // too), otherwise the gain and its tanh, kept until the gain changes. Lane-parallel renderers
    // run the same drive on these.
    bool Gains(float amount, float& gain, float& tanhGain) {
        if (!(amount > 1e-5f)) return false;
        const float g = 1.0f + 10.0f * std::min(amount, 1.0f);
        if (g != gain_) {
            gain_ = g;
            tanhGain_ = FastTanh(g);
        }
        gain = gain_;
        tanhGain = tanhGain_;
        return true;
    }

private:
    float gain_ = 0.0f;
    float tanhGain_ = 0.0f;
};

} // namespace kestrune::dsp
