#pragma once
#include "model/Patch.h"

namespace kestrune::dsp {

// Carries everything the user locked in `source` over into a freshly generated patch,
// so that a locked part sounds exactly as before: whole records for panels and section
// locks, single values for locked controls, whole envelopes and filter modes when all of
// their controls are locked. With the whole sound locked `generated` becomes `source`.
// Every lock test reads `source`; the lock flags, tempo divisions, macros and voice
// limit always come from it.
void CopyLockedSections(const Patch& source, Patch& generated);

} // namespace kestrune::dsp
