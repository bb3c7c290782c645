#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/Voice.h"

namespace kestrune::dsp {

// The voice-level paths that have a plain twin: the unison renderer, the AVX2
// builds of the source chains, the partial bank's AVX2 step, the
// partial amplitudes and the wavetable's run reads.
void Voice::UseVectorPaths(bool on)
{
    const bool wide = on && KESTRUNE_AVX2_TARGET && CpuHasAvx2();
    unisonLanes_ = wide;
    sourceAvx2_ = wide;
    partialBank_.UseAvx2(wide);
    wavetable_.UseVectors(wide);
    partials_.weigh = partial_amplitudes::Choose(wide);
}

} // namespace kestrune::dsp
