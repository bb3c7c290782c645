/*
 * Evaluates LFO waveforms from a wrapped phase and blends control values through their normalised
 * positions.
 */
#include "engine/ModulationShapes.h"

#include "model/ControlTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::dsp {

float LfoShapeValue(LfoShape shape, float phase)
{
    // Floor also wraps negative phases upwards: -0.25 becomes 0.75.
    const float x = phase - std::floor(phase);
    switch (shape) {
    case LfoShape::Sine: return std::sin(2.0f * std::numbers::pi_v<float> * x);
    case LfoShape::Triangle: return 1.0f - 4.0f * std::fabs(x - 0.5f);
    case LfoShape::Saw: return 2.0f * x - 1.0f;
    case LfoShape::Square: return x < 0.5f ? 1.0f : -1.0f;
    default: return 0.0f;
    }
}

float InterpolateControlValue(ControlId id, float from, float to, float t)
{
    const float a = ValueToNormalized(id, from);
    const float b = ValueToNormalized(id, to);
    // A t outside 0..1 can pass an endpoint, but the position stays within 0..1.
    return NormalizedToValue(id, std::clamp(a + (b - a) * t, 0.0f, 1.0f));
}

} // namespace kestrune::dsp
