/*
 * Turns a time constant or corner frequency into the per-sample coefficient of a one-pole
 * smoother.
 */
#include "engine/dsp/Smoothers.h"

#include "engine/dsp/DspMath.h"

#include <cmath>

namespace kestrune::dsp {

// 10 ms at 48000 Hz gives exp(-1/480), about 0.9979.
float RetainCoefficient(double tauSeconds, double rate) {
    return static_cast<float>(std::exp(-1.0 / (tauSeconds * rate)));
}

float StepCoefficientForTime(double tauSeconds, double rate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (tauSeconds * rate)));
}

float StepCoefficientForCorner(double cornerHz, double rate) {
    return static_cast<float>(1.0 - std::exp(-kTwoPi * cornerHz / rate));
}

} // namespace kestrune::dsp
