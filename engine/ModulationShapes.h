#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

// Response curve of a modulation route; the value is limited to -1..1 first.
// Inline: every modulation route of every voice calls it at each control tick.
inline float ApplyModCurve(float value, ModCurve curve)
{
    const float v = std::clamp(value, -1.0f, 1.0f);
    switch (curve) {
    case ModCurve::SquareRoot: return std::copysign(std::sqrt(std::fabs(v)), v);
    case ModCurve::Squared: return v * std::fabs(v);
    case ModCurve::Sign: return v >= 0.0f ? 1.0f : -1.0f;
    default: return v;
    }
}

// One LFO waveform at a phase in cycles (only its fractional part counts);
// -1..1, or 0 for an unknown shape.
float LfoShapeValue(LfoShape shape, float phase);

// Moves from one control value towards another by fraction t along the
// control's own scale (logarithmic controls interpolate logarithmically).
float InterpolateControlValue(ControlId id, float from, float to, float t);

} // namespace kestrune::dsp
