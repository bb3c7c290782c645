#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

namespace kestrune::dsp {

// Response curve of a modulation route; the value is limited to -1..1 first.
float ApplyModCurve(float value, ModCurve curve);

// One LFO waveform at a phase in cycles (only its fractional part counts);
// -1..1, or 0 for an unknown shape.
float LfoShapeValue(LfoShape shape, float phase);

// Moves from one control value towards another by fraction t along the
// control's own scale (logarithmic controls interpolate logarithmically).
float InterpolateControlValue(ControlId id, float from, float to, float t);

} // namespace kestrune::dsp
