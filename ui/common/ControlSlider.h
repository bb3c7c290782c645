#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// Sets a slider up to edit one control of `patch`: shared look-and-feel, no own wheel handling,
// the "kestruneControl" and "relativeMacro" properties, value text and parsing, and the tooltip
// (also kept as "kestruneBaseTooltip"). The text functions read `patch` at every call: it must
// outlive the slider.
void ConfigureTempoText(juce::Slider& slider, const dsp::Patch& patch, dsp::ControlId id);

} // namespace kestrune::desktop
