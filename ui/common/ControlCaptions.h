#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// The caption of a control everywhere it is shown: "OUTPUT / GAIN", "SUB / AMP ADSR / ATTACK", a
// named macro's own name; "CONTROL" for ids without a descriptor.
juce::String ControlDisplayName(const dsp::Patch& patch, dsp::ControlId id);

// The text of a control's value in this patch: a macro's factor ("2.83x") or percentage
// ("+25.0%"), a synced control's division ("1/8 D"), else the number with its unit.
juce::String ControlValueText(const dsp::Patch& patch, dsp::ControlId id, double value);
// The number with its unit alone ("0.0050 s", "150.0 Hz", "-12 st").
juce::String FormatControlValue(dsp::ControlId id, float value);

// The value a typed text means for this control: a division name for a synced control, "2x" or
// a percentage for a macro, else the leading number (unit text after it is ignored).
double ParseControlText(const dsp::Patch& patch, dsp::ControlId id, const juce::String& text);

} // namespace kestrune::desktop
