#pragma once
#include "model/Modulation.h"

namespace kestrune::dsp {

// Whether a modulation route holds anything: false for a free slot (an empty
// route, or one whose source or destination is out of range). Only the text of
// the route's expression counts, not the rest of its compiled program.
bool IsModulationRouteInUse(const ModulationRoute& route);

} // namespace kestrune::dsp
