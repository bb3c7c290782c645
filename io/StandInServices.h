#pragma once
// Temporary stand-ins for sound-model services that are being written on
// another branch. Delete this file and its .cpp once model/SanitizePatch.h is
// on main.
#include "model/Patch.h"

namespace kestrune::dsp {

void SanitizePatch(Patch& patch);
void EnsureReleaseStages(Patch& patch);

} // namespace kestrune::dsp
