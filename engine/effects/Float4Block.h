#pragma once

#include "engine/dsp/Float4.h"

#if KESTRUNE_HAS_FLOAT4
#include <algorithm>
#include <bit>
#include <cstring>

namespace kestrune::dsp {

// Four consecutive samples of one channel in the lanes of a Float4; every lane sees exactly the
// scalar operations.
inline Float4 Load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

inline Float4 Abs4(Float4 v) { return std::bit_cast<Float4>(std::bit_cast<Int4>(v) & 0x7fffffff); }
// Lane by lane, a sample that is infinite or not a number becomes 0.
inline Float4 FiniteOrZero4(Float4 v)
{
    const Int4 magnitude = std::bit_cast<Int4>(v) & 0x7fffffff;
    return magnitude < 0x7f800000 ? v : Float4{};
}
inline Float4 Max4(Float4 a, Float4 b) { return a < b ? b : a; }
inline float LargestLane(Float4 v) { return std::max(std::max(v[0], v[1]), std::max(v[2], v[3])); }

} // namespace kestrune::dsp
#endif
