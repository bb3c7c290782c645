#pragma once
#include "model/Patch.h"

// How long the instrument keeps sounding after its last note: the longest release, plus the
// longer of the reverb's decay and the delay's echoes until they have fallen by 60 dB.
// Effect switches and mix levels do not count: a disabled delay still adds its echoes.
namespace kestrune::plugin {

// Seconds of tail for these plain values. The feedback is limited to 0.001..0.98.
double TailSeconds(double releaseSeconds, double delayFeedback, double delayTimeSeconds, double reverbDecaySeconds);

// The tail of `patch` at `bpm` (the patch's own tempo when bpm is not above 0), with its
// tempo-synced times and relative macros applied. Pure, allocation free (audio thread).
double PatchTailSeconds(const dsp::Patch& patch, float bpm);
// The same, working in `scratch` (a patch other than `patch`) instead of a copy on the stack:
// the audio thread keeps one as a member rather than put 56 KB on a host thread's stack.
double PatchTailSeconds(const dsp::Patch& patch, float bpm, dsp::Patch& scratch);

} // namespace kestrune::plugin
