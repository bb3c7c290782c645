#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/SourceChains.h"

namespace kestrune::dsp {

// The per-sample source chains (generators, strips, filter steps and envelopes) flattened into one
// function each, built for AVX2: three-operand arithmetic and single-instruction floors, with no
// fused multiply-adds, so each operation rounds as in the plain build.

KESTRUNE_FLAT_AVX2 StereoSample Voice::RenderHybridMixAvx2(const Patch& patch, float env)
{
    return RenderHybridMix(patch, env);
}

KESTRUNE_FLAT_AVX2 StereoSample Voice::FmChainAvx2(const Patch& patch) { return FmChain(patch); }

KESTRUNE_FLAT_AVX2 StereoSample Voice::AdditiveChainAvx2(const Patch& patch) { return AdditiveChain(patch); }

} // namespace kestrune::dsp
