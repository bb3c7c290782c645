#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FastTanh.h"

#include <cstdint>

namespace kestrune::dsp {

class VoiceFilter;

// Four-stage transistor-ladder low pass with a tanh in every stage, a biased input drive and
// resonance feedback. The zero-delay feedback loop is estimated in two passes: the first pass
// predicts the output, the second uses that prediction as feedback and stores the stage states.
// Coefficients are set by VoiceFilter only.
class LadderFilter {
public:
    void Reset() { s1_ = s2_ = s3_ = s4_ = 0.0f; }

    float Process(float x) {
        const Coefficients& c = c_;
        // Stage responses of the stored states are the same in both passes.
        const float ts1 = Stage(s1_), ts2 = Stage(s2_), ts3 = Stage(s3_), ts4 = Stage(s4_);
        const float drive = x * c.driveGain;
        const float feedbackFloor = 0.055f * s3_;

        float y4 = s4_;
        float d1 = 0, d2 = 0, d3 = 0, d4 = 0, y1 = 0, y2 = 0, y3 = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const float in = Stage(Stage(drive - (y4 - feedbackFloor) * c.feedback));
            d1 = (in - ts1) * c.h;
            y1 = ts1 + d1;
            d2 = (Stage(y1) - ts2) * c.h;
            y2 = ts2 + d2;
            d3 = (Stage(y2) - ts3) * c.h;
            y3 = ts3 + d3;
            d4 = (Stage(y3) - ts4) * c.h;
            y4 = ts4 + d4;
        }
        s1_ = FlushTiny(y1 + d1);
        s2_ = FlushTiny(y2 + d2);
        s3_ = FlushTiny(y3 + d3);
        s4_ = FlushTiny(y4 + d4);
        return y4 * c.outputCompensation;
    }

    struct Coefficients {
        float g = 0.0f;                  // stage gain tan(pi fc / rate)
        float h = 0.0f;                  // g / (1 + g)
        float feedback = 0.0f;           // raw feedback after cutoff compensation
        float driveGain = 1.0f;
        float bias = 0.0f;               // J
        float tanhBias = 0.0f;           // tanh(J)
        float outputCompensation = 1.0f;
        float rawFeedback = 0.0f;        // k
        float cachedResonance = 0.0f;
        float cachedDrive = 0.0f;
        bool initialised = false;
        bool operator==(const Coefficients&) const = default;
    };
    const Coefficients& GetCoefficients() const { return c_; }
    double SampleRate() const { return sampleRate_; }

private:
    friend class VoiceFilter;

    // T(v) = tanh(v + J) - tanh(J): a biased stage that still maps 0 to exactly 0.
    float Stage(float v) const { return FastTanh(v + c_.bias) - c_.tanhBias; }

    void Prepare(double sampleRate) {
        sampleRate_ = AtLeastOne(sampleRate);
        c_.initialised = false;
        Reset();
    }
    void SetCoefficients(float cutoffHz, float resonance, float drive);

    double sampleRate_ = 48000.0;
    Coefficients c_{};
    float s1_ = 0.0f, s2_ = 0.0f, s3_ = 0.0f, s4_ = 0.0f;
};

} // namespace kestrune::dsp
