#pragma once

// A four-lane float vector for running independent channels side by side (GCC and Clang vector
// extensions; lane arithmetic is the scalar IEEE arithmetic). Without the extensions
// KESTRUNE_HAS_FLOAT4 is 0 and callers keep their scalar paths.

#include "engine/dsp/LaneBlocks.h"

#include <cstdint>

#if KESTRUNE_HAS_FLOAT4

namespace kestrune::dsp {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

} // namespace kestrune::dsp

#endif
