#pragma once
#include "model/ControlTable.h"
#include "model/PatchEnums.h"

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
// The page selector's text of a page; empty for the pages it does not offer (8, 15, 21 and up).
juce::String SurfaceSelectorText(dsp::ControlSurface surface);
// The page the SOURCE tab opens for the workspace's selected source slot.
dsp::ControlSurface SourceTabSurface(std::uint64_t sourceSlot);
// The page the SHAPE tab opens: the architecture's shape page; a hybrid sound steps through the
// shape pages of its sources, starting from `current`.
dsp::ControlSurface ShapeTabSurface(std::uint8_t architecture, dsp::ControlSurface current);
// The filter-type chooser's item for a stored filter: 1..4 the multimode's modes, 5 the ladder.
int FilterTypeItem(dsp::FilterModel model, dsp::FilterMode mode);

} // namespace kestrune::desktop
