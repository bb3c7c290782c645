#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

namespace kestrune::dsp {

inline constexpr int kMaxLearnableController = 119; // 120..127 are channel mode messages

// MIDI learn: makes controller `cc` move the control through a modulation route. A route
// that already takes a controller to the control only gets the new number; otherwise the
// first free route that is not random-locked becomes an absolute controller route at full
// depth. False, patch unchanged, for a control that cannot be modulated, a controller
// outside 0..119 or when no route is free.
bool AssignMidiCcRoute(Patch& patch, ControlId control, int cc);

} // namespace kestrune::dsp
