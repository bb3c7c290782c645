#pragma once

#include "engine/dsp/SimdTargets.h"

namespace kestrune::dsp {

// Whether this processor runs AVX2 code and the engine may use it (SimdTargets.h). The wide
// paths are compiled for AVX2 beside the plain ones and chosen at preparation time by this
// answer; the answer is two loads of words filled in at start-up, so it never waits.
inline bool CpuHasAvx2()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx2") && SimdAllowsAvx2();
#else
    return false;
#endif
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KESTRUNE_AVX2_TARGET 1
#define KESTRUNE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define KESTRUNE_AVX2_TARGET 0
#define KESTRUNE_TARGET_AVX2
#endif

// A function built for AVX2 with everything it calls inlined into it, so the callees' plain code
// is compiled for AVX2 too (no fused multiply-adds: each operation rounds as in the plain build).
#if KESTRUNE_AVX2_TARGET
#define KESTRUNE_FLAT_AVX2 [[gnu::flatten]] KESTRUNE_TARGET_AVX2
#else
#define KESTRUNE_FLAT_AVX2
#endif

} // namespace kestrune::dsp
