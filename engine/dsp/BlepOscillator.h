#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/LaneBlocks.h"

#include <cmath>

namespace kestrune::dsp {

// Band-limited phase oscillator. Within one sample the waveform readers come first (they read the
// current phase), then Advance.
class BlepOscillator {
public:
    void SetSampleRate(double rate) { sampleRate_ = AtLeastOne(rate); }

    // At most 0.49 cycles per sample; a negative or NaN frequency stops the phase.
    void SetFrequency(double hertz) { increment_ = SafeClamp(hertz / sampleRate_, 0.0, 0.49); }

    void SetPulseWidth(float width) { pulseWidth_ = SafeClamp(width, 0.03f, 0.97f); }

    // Moves the phase on by one sample; returns how many times it wrapped (0 or 1).
    int Advance() {
        const int wraps = phase_ + increment_ >= 1.0 ? 1 : 0;
        phase_ = lane1::Value(lane1::lane::Advance(D1(), lane1::Of(phase_), lane1::Of(increment_)));
        return wraps;
    }

    // Sets the phase to the fractional part of x and clears the triangle integrator; returns the
    // whole part of x. A non-finite x restarts the cycle at 0.
    double ResetPhase(double x) {
        triangleState_ = 0.0f;
        if (!std::isfinite(x)) {
            phase_ = 0.0;
            return 0.0;
        }
        const double whole = std::floor(x);
        phase_ = x - whole;
        if (phase_ >= 1.0) phase_ = 0.0; // a tiny negative x rounds up to a whole cycle
        return whole;
    }

    float Sine() const { return static_cast<float>(std::sin(kTwoPi * phase_)); }

    float Saw() const { return lane1::Value(lane1::lane::Saw(D1(), lane1::Of(phase_), Blep())); }

    float Pulse() const {
        const auto width = lane1::Of(static_cast<double>(pulseWidth_));
        return lane1::Value(lane1::lane::Pulse(D1(), lane1::Of(phase_), lane1::Of(increment_), width, Blep()));
    }

    // Leaky integral of the oscillator's own pulse.
    float Triangle() { return TriangleFrom(Pulse()); }

    // The same integrator fed with a pulse value computed elsewhere.
    float TriangleFrom(float pulse) {
        auto state = lane1::Of(triangleState_);
        const float y = lane1::Value(lane1::lane::TriangleFrom(D1(), lane1::Of(increment_), lane1::Of(pulse), state));
        triangleState_ = lane1::Value(state);
        return y;
    }

    // The state a lane-parallel renderer reads and writes back in place of the calls above.
    float TriangleState() const { return triangleState_; }
    void SetLaneState(double phase, float triangleState) {
        phase_ = phase;
        triangleState_ = triangleState;
    }

    double SampleRate() const { return sampleRate_; }
    double Phase() const { return phase_; }
    double Increment() const { return increment_; }
    float PulseWidth() const { return pulseWidth_; }

private:
    using D1 = lane1::D1;
    // The band-limited step at the phase itself, which the saw and the pulse share.
    lane1::hn::Vec<lane1::F1> Blep() const { return lane1::lane::PolyBlep(D1(), lane1::Of(phase_), lane1::Of(increment_)); }

    double sampleRate_ = 48000.0;
    double phase_ = 0.0;
    double increment_ = 0.0;
    float pulseWidth_ = 0.5f;
    float triangleState_ = 0.0f;
};

} // namespace kestrune::dsp
