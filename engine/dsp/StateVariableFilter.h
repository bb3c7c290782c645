#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/LaneCalls.h"
#include "engine/dsp/LaneBlocks.h"

namespace kestrune::dsp {

struct SvfOutputs {
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
    float notch = 0.0f;
};

// Trapezoidal (zero-delay feedback) state-variable filter with low, band, high and notch outputs.
class StateVariableFilter {
public:
    void Prepare(double sampleRate) {
        sampleRate_ = AtLeastOne(sampleRate);
        pairLanes_ = LaneCallsPay();
        Reset();
    }
    void Reset() { ic1_ = ic2_ = 0.0f; }

    // Cutoff held to 8 Hz .. 0.475 of the rate; resonance 0..1 maps to Q 0.5 .. about 19.8.
    void SetCoefficients(float cutoffHz, float resonance);

    SvfOutputs Process(float x) {
        const auto in = lane1::Of(x);
        const auto step = lane1::lane::SvfTick(lane1::F1(), in, lane1::Of(ic1_), lane1::Of(ic2_), lane1::Of(c_.a1),
                                               lane1::Of(c_.a2), lane1::Of(c_.a3));
        ic1_ = lane1::Value(step.next1);
        ic2_ = lane1::Value(step.next2);
        const float lp = lane1::Value(step.low);
        const float hp = lane1::Value(lane1::lane::SvfHigh(in, lane1::Of(c_.k), step));
        return {lp, lane1::Value(step.band), hp, hp + lp};
    }

    // Output 1 band, 2 high, 3 notch, anything else low.
    float ProcessOutput(float x, unsigned output) {
        const SvfOutputs y = Process(x);
        switch (output) {
        case 1: return y.band;
        case 2: return y.high;
        case 3: return y.notch;
        default: return y.low;
        }
    }

    // Two filters (a stereo pair) taking output `output` in one call: lane by lane the same
    // operations as two ProcessOutput calls, so the same results.
    static void ProcessPair(StateVariableFilter& a, StateVariableFilter& b, float& xa, float& xb, unsigned output) {
        if (!a.pairLanes_) {
            xa = a.ProcessOutput(xa, output);
            xb = b.ProcessOutput(xb, output);
            return;
        }
        SvfPairLanes v{{xa, xb},           {a.ic1_, b.ic1_},     {a.ic2_, b.ic2_}, {a.c_.a1, b.c_.a1},
                       {a.c_.a2, b.c_.a2}, {a.c_.a3, b.c_.a3}, {a.c_.k, b.c_.k}, output};
        RunSvfPair(v);
        xa = v.x[0], xb = v.x[1];
        a.ic1_ = v.s1[0], b.ic1_ = v.s1[1];
        a.ic2_ = v.s2[0], b.ic2_ = v.s2[1];
    }

    double SampleRate() const { return sampleRate_; }

    // Coefficients as a unit, so that a twin filter can take them over unchanged.
    struct Coefficients {
        float g = 0.0f, k = 2.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        bool operator==(const Coefficients&) const = default;
    };
    const Coefficients& GetCoefficients() const { return c_; }
    void CopyCoefficients(const Coefficients& c) { c_ = c; }

    // The two integrator states, for renderers that run many filters in vector lanes.
    float State1() const { return ic1_; }
    float State2() const { return ic2_; }
    void SetLaneState(float ic1, float ic2) {
        ic1_ = ic1;
        ic2_ = ic2;
    }

private:
    double sampleRate_ = 48000.0;
    Coefficients c_{};
    float ic1_ = 0.0f;
    float ic2_ = 0.0f;
    bool pairLanes_ = true; // stereo pairs through the lane call (LaneCallsPay at preparation)
};

} // namespace kestrune::dsp
