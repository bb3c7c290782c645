#pragma once
#include "engine/synth/SynthEnginePatchChanges.h"
#include "model/Patch.h"

namespace kestrune::dsp {

// The chunks that deriving a working patch from `source` (EnsureReleaseStages, ApplyTempoSync,
// ApplyRelativeMacros, at any tempo) may write: everywhere else the working patch is the source
// byte for byte, so a change of the source elsewhere is compared and copied alone.
PatchChunkMask DerivationWrites(const Patch& source);

// Where the engine's own copies of the working patch (the master-bus routes' and the rhythm
// routes') may differ from it: the output gain, the effects and every master-bus control.
PatchChunkMask MasterBusChunks();

} // namespace kestrune::dsp
