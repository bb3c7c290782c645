#pragma once
#include "model/ControlId.h"

namespace kestrune::desktop {

// How a control draws: 0 level, 1 send or effect amount, 2 cutoff, 3 resonance, 4 drive or tone,
// 5 warmth, 8 width, 7 anything else. 6 and 9 are never returned.
int ControlVisualRole(dsp::ControlId id);

} // namespace kestrune::desktop
