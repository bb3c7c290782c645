#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/Float4.h"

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
        Lanes<float> v{x, c_.driveGain, c_.bias, c_.tanhBias, c_.h, c_.feedback, c_.outputCompensation,
                       s1_, s2_, s3_, s4_};
        Run(v);
        s1_ = v.s1;
        s2_ = v.s2;
        s3_ = v.s3;
        s4_ = v.s4;
        return v.x;
    }

    // Two independent filters at once (a voice's left and right channels): the same results as
    // two Process calls, computed side by side in vector lanes.
    static void ProcessPair(LadderFilter& a, LadderFilter& b, float& xa, float& xb) {
#if KESTRUNE_HAS_FLOAT4
        const Coefficients& ca = a.c_;
        const Coefficients& cb = b.c_;
        Lanes<Float4> v{{xa, xb}, {ca.driveGain, cb.driveGain}, {ca.bias, cb.bias}, {ca.tanhBias, cb.tanhBias},
                        {ca.h, cb.h},  {ca.feedback, cb.feedback},   {ca.outputCompensation, cb.outputCompensation},
                        {a.s1_, b.s1_}, {a.s2_, b.s2_}, {a.s3_, b.s3_}, {a.s4_, b.s4_}};
        Run(v);
        xa = v.x[0];
        xb = v.x[1];
        a.s1_ = v.s1[0], b.s1_ = v.s1[1];
        a.s2_ = v.s2[0], b.s2_ = v.s2[1];
        a.s3_ = v.s3[0], b.s3_ = v.s3[1];
        a.s4_ = v.s4[0], b.s4_ = v.s4[1];
#else
        xa = a.Process(xa);
        xb = b.Process(xb);
#endif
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

    // The four stage states, for renderers that run many filters in vector lanes.
    float State(int stage) const { return stage == 0 ? s1_ : stage == 1 ? s2_ : stage == 2 ? s3_ : s4_; }
    void SetLaneState(float s1, float s2, float s3, float s4) {
        s1_ = s1;
        s2_ = s2;
        s3_ = s3;
        s4_ = s4;
    }

private:
    friend class VoiceFilter;

    // One sample of one or more filters: T is float or Float4 (one filter per lane).
    template <typename T>
    struct Lanes {
        T x, driveGain, bias, tanhBias, h, feedback, outputCompensation;
        T s1, s2, s3, s4;
    };

    template <typename T>
    static void Run(Lanes<T>& v) {
        // T(u) = tanh(u + J) - tanh(J): a biased stage that still maps 0 to exactly 0.
        const auto stage = [&v](T u) { return FastTanh(u + v.bias) - v.tanhBias; };
        // Stage responses of the stored states are the same in both passes.
        const T t1 = stage(v.s1), t2 = stage(v.s2), t3 = stage(v.s3), t4 = stage(v.s4);
        const T drive = v.x * v.driveGain;
        const T feedbackFloor = 0.055f * v.s3;
        T y4 = v.s4, y1{}, y2{}, y3{}, d1{}, d2{}, d3{}, d4{};
        for (int pass = 0; pass < 2; ++pass) {
            const T in = stage(stage(drive - (y4 - feedbackFloor) * v.feedback));
            d1 = (in - t1) * v.h;
            y1 = t1 + d1;
            d2 = (stage(y1) - t2) * v.h;
            y2 = t2 + d2;
            d3 = (stage(y2) - t3) * v.h;
            y3 = t3 + d3;
            d4 = (stage(y3) - t4) * v.h;
            y4 = t4 + d4;
        }
        v.s1 = FlushTiny(y1 + d1);
        v.s2 = FlushTiny(y2 + d2);
        v.s3 = FlushTiny(y3 + d3);
        v.s4 = FlushTiny(y4 + d4);
        v.x = y4 * v.outputCompensation;
    }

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
