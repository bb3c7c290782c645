#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_core/juce_core.h>

#include <array>

namespace kestrune::desktop {

using ModulationSourceTexts = std::array<juce::String, dsp::kControlCount>;

// Everything that moves a control, each name once, joined by " + ": route sources ("LFO 1",
// "MIDI CC 74"), "Engine signal", "Arp " and the lane's id, "Relative macro", "Tempo sync".
// Empty when nothing modulates it (and for ids of 226 and above).
juce::String ModulationSourcesText(const dsp::Patch& patch, dsp::ControlId id);
// The same texts for every control, from one pass over the patch.
ModulationSourceTexts ModulationSourcesByControl(const dsp::Patch& patch);

} // namespace kestrune::desktop
