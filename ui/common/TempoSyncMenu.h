#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// "FREE / seconds or Hz" (item firstId) and the submenus STRAIGHT, DOTTED and TRIPLET of the 33
// divisions (item firstId + division), each enabled when its length at `bpm` lies in
// [minSeconds, maxSeconds] and marked " / outside range" otherwise; `current` is ticked.
juce::PopupMenu BuildTempoSyncMenu(int current, float bpm, int firstId, float minSeconds, float maxSeconds);

// The menu for one control, bounded by its own range; empty for a control that cannot follow
// the tempo (no descriptor, or neither seconds, milliseconds nor a rate in Hz).
juce::PopupMenu BuildControlTempoSyncMenu(const dsp::Patch& patch, dsp::ControlId id, float bpm, int firstId);

} // namespace kestrune::desktop
