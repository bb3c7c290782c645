#pragma once
#include "model/Patch.h"

#include <cstdint>

namespace kestrune::io {

// Brings a patch read from text of format `version` to the current meaning,
// then sanitises it. Versions newer than the current one are only sanitised.
void MigratePatch(std::uint32_t version, dsp::Patch& patch);

} // namespace kestrune::io
