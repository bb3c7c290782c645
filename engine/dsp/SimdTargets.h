#pragma once

#include <cstdint>

namespace kestrune::dsp {

// The instruction sets the engine's vector code may run, as Highway target bits. By default every
// target this processor supports; KESTRUNE_SIMD_TARGET=lowest in the environment at start-up (or
// RestrictSimdTargets) keeps the engine to its lowest build, the width-1 code a processor without
// SSE4 or AVX2 runs. Engines choose their code when they are made and prepared, so a restriction
// applies to engines made after it.
void RestrictSimdTargets(std::int64_t allowed);
// The targets engines made now may use.
std::int64_t AllowedSimdTargets();
// Every target again.
void AllowAllSimdTargets();
// The lowest target compiled in (Highway's scalar build).
std::int64_t LowestSimdTarget();
// The targets this processor supports, whatever the restriction.
std::int64_t SupportedSimdTargets();
// Whether the restriction lets code built for AVX2 run (the processor must support it too).
bool SimdAllowsAvx2();

} // namespace kestrune::dsp
