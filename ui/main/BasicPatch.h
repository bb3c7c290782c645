#pragma once
#include "model/Patch.h"

namespace kestrune::desktop {

// The sound NEW starts from: a plain subtractive voice (saw-heavy oscillators through a lightly
// resonant filter, an organ-like shared envelope, every source slot at full level with both
// sends) with every modulation and engine route off.
dsp::Patch MakeBasicPatch();

} // namespace kestrune::desktop
