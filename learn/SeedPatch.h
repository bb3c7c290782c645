#pragma once
#include "learn/AudioFeatures.h"
#include "model/Patch.h"

namespace kestrune::learn {

// The starting patch of an architecture search: the default patch with level, envelope,
// filter, oscillator mix, FM operators, additive partials and hybrid layers set from the
// recording's features, at the best quality and with the effects dry.
dsp::Patch SeedPatch(const AudioFeatures& features, dsp::Architecture architecture);

} // namespace kestrune::learn
