#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/Float4.h"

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
        Reset();
    }
    void Reset() { ic1_ = ic2_ = 0.0f; }

    // Cutoff held to 8 Hz .. 0.475 of the rate; resonance 0..1 maps to Q 0.5 .. about 19.8.
    void SetCoefficients(float cutoffHz, float resonance);

    SvfOutputs Process(float x) {
        const float e = x - ic2_;
        const float bp = c_.a1 * ic1_ + c_.a2 * e;
        const float lp = ic2_ + c_.a2 * ic1_ + c_.a3 * e;
        ic1_ = FlushTiny(2.0f * bp - ic1_);
        ic2_ = FlushTiny(2.0f * lp - ic2_);
        const float hp = x - c_.k * bp - lp;
        return {lp, bp, hp, hp + lp};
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
#if KESTRUNE_HAS_FLOAT4
        const Float4 x{xa, xb, 0.0f, 0.0f};
        const Float4 ic1{a.ic1_, b.ic1_, 0.0f, 0.0f};
        const Float4 ic2{a.ic2_, b.ic2_, 0.0f, 0.0f};
        const Float4 a1{a.c_.a1, b.c_.a1, 0.0f, 0.0f};
        const Float4 a2{a.c_.a2, b.c_.a2, 0.0f, 0.0f};
        const Float4 a3{a.c_.a3, b.c_.a3, 0.0f, 0.0f};
        const Float4 k{a.c_.k, b.c_.k, 0.0f, 0.0f};
        const Float4 e = x - ic2;
        const Float4 bp = a1 * ic1 + a2 * e;
        const Float4 lp = ic2 + a2 * ic1 + a3 * e;
        const Float4 n1 = FlushTiny(2.0f * bp - ic1);
        const Float4 n2 = FlushTiny(2.0f * lp - ic2);
        a.ic1_ = n1[0];
        b.ic1_ = n1[1];
        a.ic2_ = n2[0];
        b.ic2_ = n2[1];
        Float4 y = lp;
        if (output == 1) {
            y = bp;
        } else if (output == 2 || output == 3) {
            const Float4 hp = x - k * bp - lp;
            y = output == 2 ? hp : hp + lp;
        }
        xa = y[0];
        xb = y[1];
#else
        xa = a.ProcessOutput(xa, output);
        xb = b.ProcessOutput(xb, output);
#endif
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
};

} // namespace kestrune::dsp
