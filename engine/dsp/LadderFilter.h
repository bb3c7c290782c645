#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/LaneCalls.h"

namespace kestrune::dsp {

class VoiceFilter;

// Four-stage transistor-ladder low pass with a tanh in every stage, a biased input drive and
// resonance feedback; the sample itself is the lane block LadderRun (LaneBlocks-inl.h).
// Coefficients are set by VoiceFilter only.
class LadderFilter {
public:
    void Reset() { s1_ = s2_ = s3_ = s4_ = 0.0f; }

    float Process(float x) {
        using lane1::Of;
        lane1::lane::LadderLanes<lane1::F1> v{Of(x),     Of(c_.driveGain), Of(c_.bias), Of(c_.tanhBias),
                                              Of(c_.h),  Of(c_.feedback),  Of(c_.outputCompensation),
                                              Of(s1_),   Of(s2_),          Of(s3_),     Of(s4_)};
        lane1::lane::LadderRun(lane1::F1(), v);
        s1_ = lane1::Value(v.s1);
        s2_ = lane1::Value(v.s2);
        s3_ = lane1::Value(v.s3);
        s4_ = lane1::Value(v.s4);
        return lane1::Value(v.x);
    }

    // Two independent filters at once (a voice's left and right channels): the same results as
    // two Process calls, computed side by side in vector lanes.
    static void ProcessPair(LadderFilter& a, LadderFilter& b, float& xa, float& xb) {
        if (!a.pairLanes_) {
            xa = a.Process(xa);
            xb = b.Process(xb);
            return;
        }
        const Coefficients& ca = a.c_;
        const Coefficients& cb = b.c_;
        LadderPairLanes v{{xa, xb},
                          {ca.driveGain, cb.driveGain},
                          {ca.bias, cb.bias},
                          {ca.tanhBias, cb.tanhBias},
                          {ca.h, cb.h},
                          {ca.feedback, cb.feedback},
                          {ca.outputCompensation, cb.outputCompensation},
                          {a.s1_, b.s1_},
                          {a.s2_, b.s2_},
                          {a.s3_, b.s3_},
                          {a.s4_, b.s4_}};
        RunLadderPair(v);
        xa = v.x[0], xb = v.x[1];
        a.s1_ = v.s1[0], b.s1_ = v.s1[1];
        a.s2_ = v.s2[0], b.s2_ = v.s2[1];
        a.s3_ = v.s3[0], b.s3_ = v.s3[1];
        a.s4_ = v.s4[0], b.s4_ = v.s4[1];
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

    void Prepare(double sampleRate) {
        sampleRate_ = AtLeastOne(sampleRate);
        rateHz_ = static_cast<float>(sampleRate_);
        ceilingHz_ = static_cast<float>(0.44 * sampleRate_);
        pairLanes_ = LaneCallsPay();
        c_.initialised = false;
        Reset();
    }
    void SetCoefficients(float cutoffHz, float resonance, float drive);
    [[gnu::noinline]] void SetShape(float r, float d);

    double sampleRate_ = 48000.0;
    float rateHz_ = 48000.0f;                               // the rate and the cutoff's ceiling,
    float ceilingHz_ = static_cast<float>(0.44 * 48000.0);  // 0.44 of it, as floats
    Coefficients c_{};
    float s1_ = 0.0f, s2_ = 0.0f, s3_ = 0.0f, s4_ = 0.0f;
    bool pairLanes_ = true; // stereo pairs through the lane call (LaneCallsPay at preparation)
};

} // namespace kestrune::dsp
