#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// The short caption of a board tile: the module title already says which source, envelope or
// operator a control belongs to, so the caption names only what the dial does ("Attack", "Ratio").
juce::String ShortControlLabel(const dsp::Patch& patch, dsp::ControlId id);

} // namespace kestrune::desktop
