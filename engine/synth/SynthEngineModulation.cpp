#include "engine/synth/SynthEngine.h"

namespace kestrune::dsp {

void SynthEngine::UpdateGlobalModulation() {}

} // namespace kestrune::dsp
