#pragma once

#include "engine/dsp/DelayLine.h"
#include "engine/dsp/StereoSample.h"
#include "engine/dsp/Smoothers.h"
#include "model/Effects.h"

#include <cstdint>

namespace kestrune::dsp {

// Eight-line feedback delay network with a Householder-style mix (each line receives a quarter
// of the sum less itself), one-pole damping per line and decay gains set for a 60 dB fall in the
// decay time. Fed by the voices' reverb sends only.
class ReverbNetwork {
public:
    static constexpr int kLineCount = 8;

    // Sizes the lines for the rate, starts the smoothed controls at their defaults, then clears.
    void Prepare(double sampleRate);
    // Clears lines, damping and gains (0.7, recomputed on the next sample); the smoothed
    // size, decay, damping and width keep their values.
    void Reset();

    // One sample from the send pair; an unprepared network returns silence.
    StereoSample Process(StereoSample send, const EffectsParams& fx);

    float LineGain(int line) const { return gains_[line]; }
    float Size() const { return size_.current; }
    float Decay() const { return decay_.current; }

private:
    void UpdateGains(const float* lengths);

    double sampleRate_ = 48000.0;
    DelayLine lines_[kLineCount];
    float damping_[kLineCount] = {};
    float gains_[kLineCount] = {};
    float lengths_[kLineCount] = {}; // read lengths in samples at lengthsSize_
    float lengthsSize_ = 0.0f;
    std::uint32_t counter_ = 0;
    RetainSmoother size_;
    RetainSmoother decay_;
    RetainSmoother dampingAmount_;
    RetainSmoother width_;
};

} // namespace kestrune::dsp
