#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

// The writes through which the editors change one control of a sound.
namespace kestrune::dsp {

// Moves a tempo-synced control to the division nearest `value` at the patch tempo (or
// frees it when none fits), writes the value and sanitises the whole patch.
void EditControlValue(Patch& patch, ControlId id, float value);

// As EditControlValue, from a knob position 0..1 mapped through the control's scale.
void SetControlFromNormalized(Patch& patch, ControlId id, float position);

} // namespace kestrune::dsp
