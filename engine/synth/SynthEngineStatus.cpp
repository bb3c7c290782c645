#include "engine/synth/SynthEngine.h"

namespace kestrune::dsp {

SoundingNotes SynthEngine::GetSoundingNotes() const { return {}; }
std::uint64_t SynthEngine::CountReleasingVoices() const { return 0; }
float SynthEngine::LongestRelease() const { return 0.004f; }
VisualSnapshot& SynthEngine::CaptureVisualSnapshot(VisualSnapshot& out) const { return out; }
const Voice* SynthEngine::NewestVoice() const { return nullptr; }
void ClearVisualSnapshot(VisualSnapshot& snapshot) { snapshot = VisualSnapshot{}; }

} // namespace kestrune::dsp
