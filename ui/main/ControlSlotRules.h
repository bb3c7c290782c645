#pragma once
#include "model/ControlTable.h"

#include <cstdint>
#include <juce_core/juce_core.h>

// Small rules of the inspector's control slots, kept apart from the window so they can be
// checked on their own.
namespace kestrune::desktop {

// Pixels of mouse travel for a knob's full range: slow controls (small drag scale) get more.
int SlotDragSensitivity(float dragScale);
// "SUBTRACTIVE", "FM", "ADDITIVE", "RETIRED", "HYBRID"; "UNKNOWN" for any other value.
juce::String ArchitectureWord(std::uint8_t architecture);
// The source slot a page edits: 1 for the FM shape page, 2 for additive, 4 for wavetable, else 0.
int InspectedSourceSlotFor(dsp::ControlSurface surface);
// The mixer and bus pages open the workspace's MIX page instead of an inspector page.
bool OpensMixPage(dsp::ControlSurface surface);

} // namespace kestrune::desktop
