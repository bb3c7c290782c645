#pragma once

#include "engine/dsp/DspMath.h"
#include "engine/dsp/PolyBlep.h"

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
        const double p = phase_ + increment_;
        const double whole = std::floor(p);
        phase_ = p - whole;
        return static_cast<int>(whole);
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

    float Saw() const { return static_cast<float>((2.0 * phase_ - 1.0) - PolyBlep(phase_, increment_)); }

    float Pulse() const {
        double d = phase_ - pulseWidth_;
        if (d < 0.0) d += 1.0;
        const float level = phase_ < pulseWidth_ ? 1.0f : -1.0f;
        return level + PolyBlep(phase_, increment_) - PolyBlep(d, increment_);
    }

    // Leaky integral of the oscillator's own pulse.
    float Triangle() { return TriangleFrom(Pulse()); }

    // The same integrator fed with a pulse value computed elsewhere.
    float TriangleFrom(float pulse) {
        const float y = static_cast<float>(4.0 * increment_) * pulse + triangleState_ * 0.9995f;
        triangleState_ = y;
        return std::clamp(y, -1.1f, 1.1f);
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
    double sampleRate_ = 48000.0;
    double phase_ = 0.0;
    double increment_ = 0.0;
    float pulseWidth_ = 0.5f;
    float triangleState_ = 0.0f;
};

} // namespace kestrune::dsp
