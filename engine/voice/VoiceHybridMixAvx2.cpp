#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/SourceChains.h"

namespace kestrune::dsp {

#if KESTRUNE_AVX2_TARGET
// The whole per-sample hybrid mix (four sources, their strips, the FM operators, the filters'
// steps and the envelopes) flattened into one function built for AVX2: three-operand arithmetic and
// single-instruction floors, with no fused multiply-adds, so each operation rounds as in the plain build.
[[gnu::flatten]] KESTRUNE_TARGET_AVX2 StereoSample Voice::RenderHybridMixAvx2(const Patch& patch, float env)
{
    return RenderHybridMix(patch, env);
}
#else
StereoSample Voice::RenderHybridMixAvx2(const Patch& patch, float env) { return RenderHybridMix(patch, env); }
#endif

} // namespace kestrune::dsp
