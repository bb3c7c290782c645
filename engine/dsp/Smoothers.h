#pragma once

#include <bit>
#include <cstdint>

namespace kestrune::dsp {

// The two one-pole smoother forms used on the audio path.
//
// Retain form: y = target + (y - target) * c, with c = exp(-1 / (tau * rate)).
// Step form:   y = y + (x - y) * a, with a = 1 - exp(-1 / (tau * rate)) for a time constant or
//              a = 1 - exp(-2 pi f / rate) for a corner frequency.
//
// Coefficients are computed in double and stored as float; the updates run in float.

float RetainCoefficient(double tauSeconds, double rate);
float StepCoefficientForTime(double tauSeconds, double rate);
float StepCoefficientForCorner(double cornerHz, double rate);

inline float RetainToward(float y, float target, float c) { return target + (y - target) * c; }
inline float StepToward(float y, float x, float a) { return y + (x - y) * a; }

// A retain-form smoother as a value: current moves toward target by one Next per sample.
struct RetainSmoother {
    float current = 0.0f;
    float target = 0.0f;
    float coefficient = 0.0f;

    void Snap(float value) { current = target = value; }
    // Whether Next gives the same value for ever: at the (finite) target, where target + 0 * c
    // is Held() (the target, +0 for either zero).
    bool Settled() const { return current == target && target - target == 0.0f; }
    float Held() const { return target + 0.0f; }
    // Whether Next gives the current value again, bit for bit, and so for ever while the target
    // stays: settled, or stuck within a few rounding steps of the target, where the step
    // (current - target) * c rounds back to the same value.
    bool Holds() const
    {
        return std::bit_cast<std::uint32_t>(RetainToward(current, target, coefficient)) ==
               std::bit_cast<std::uint32_t>(current);
    }
    float Next() { return current = RetainToward(current, target, coefficient); }
    float Next(float newTarget) {
        target = newTarget;
        return Next();
    }
};

} // namespace kestrune::dsp
