#pragma once
#include "model/Patch.h"

namespace kestrune::dsp {

// The one repair of a sound: afterwards every enum the engine switches on holds a known
// value, every number lies in its range, nothing refers to a retired control, the spare
// slot 3 is inert, routes and macros aim only at controls they may move and tempo-synced
// values match the patch's own tempo. Never fails; allocates nothing (audio-thread safe).
void SanitizePatch(Patch& patch);

} // namespace kestrune::dsp
