#pragma once
// Code built twice from one body: for AVX2, and for any processor. The body is a generic lambda
// taking the build's tag; each build flattens it, so everything it calls is inlined and compiled
// for that build's target (no fused multiply-adds: both round each operation as the plain code
// does, so the builds give the same bits). Helpers with a hand-written AVX2 form take the tag as
// their first argument and overload on it.
#include "engine/dsp/CpuFeatures.h"

namespace kestrune::dsp {

struct Avx2Build {};
struct PlainBuild {};

// Never inlined into the caller: a flattened function inlined elsewhere is not flattened there.
template <class Body>
[[gnu::flatten, gnu::noinline]] KESTRUNE_TARGET_AVX2 auto InAvx2Build(Body& body)
{
    return body(Avx2Build{});
}

template <class Body>
[[gnu::flatten, gnu::noinline]] auto InPlainBuild(Body& body)
{
    return body(PlainBuild{});
}

// The AVX2 build when avx2 (CpuHasAvx2: the processor runs it and the engine allows it), else the
// plain one.
template <class Body>
auto InBuildFor(bool avx2, Body&& body)
{
    if constexpr (KESTRUNE_AVX2_TARGET) {
        if (avx2)
            return InAvx2Build(body);
    }
    return InPlainBuild(body);
}

} // namespace kestrune::dsp
