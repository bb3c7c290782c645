/*
 * Derives the filter's gains from cutoff and resonance without touching the integrator states, so
 * a running filter can be retuned between samples.
 */
#include "engine/dsp/StateVariableFilter.h"

#include "engine/dsp/PrewarpTan.h"

#include <cmath>

namespace kestrune::dsp {

void StateVariableFilter::SetCoefficients(float cutoffHz, float resonance) {
    const float rate = static_cast<float>(sampleRate_);
    // The ceiling keeps the tangent's argument near 0.475 pi at most, below its pole at pi/2.
    const float fc = SafeClamp(cutoffHz, 8.0f, static_cast<float>(0.475 * sampleRate_));
    const float r = SafeClamp(resonance, 0.0f, 0.995f);
    c_.g = PrewarpTan(fc * kPiF / rate);
    c_.k = 1.0f / (19.5f * r * r + 0.5f);
    c_.a1 = 1.0f / (1.0f + c_.g * (c_.g + c_.k));
    c_.a2 = c_.a1 * c_.g;
    c_.a3 = c_.a2 * c_.g;
}

} // namespace kestrune::dsp
