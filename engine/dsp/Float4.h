#pragma once

// A four-lane float vector for running independent channels side by side (GCC and Clang vector
// extensions; lane arithmetic is the scalar IEEE arithmetic). Without them KESTRUNE_HAS_FLOAT4 is 0
// and callers keep their scalar paths.

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__GNUC__)
#define KESTRUNE_HAS_FLOAT4 1

namespace kestrune::dsp {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// Recursive states are flushed to 0 below 1e-20 in magnitude, lane by lane.
inline Float4 FlushTiny(Float4 v) {
    const Float4 magnitude = std::bit_cast<Float4>(std::bit_cast<Int4>(v) & 0x7fffffff);
    return magnitude < 1e-20f ? Float4{} : v;
}

} // namespace kestrune::dsp

#else
#define KESTRUNE_HAS_FLOAT4 0
#endif
