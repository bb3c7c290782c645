#include "engine/voice/Voice.h"

namespace kestrune::dsp {

void Voice::UpdateModulation(const VoiceRenderContext& context, float amplitudeLevel)
{
    (void)context;
    (void)amplitudeLevel;
}

} // namespace kestrune::dsp
