#pragma once
#include <span>
#include <stop_token>

namespace kestrune::learn {

// The level a recording must rise above to be learned from: the root mean square of a 20 ms
// frame of the loudness envelope, -60 dBFS. Digital silence, dither and the hiss of an empty
// input stay below it; the quietest played note a musician would hand to the learner does not.
inline constexpr double kSilenceRms = 0.001;

inline constexpr const char* kSilentRecordingMessage = "The recording is silent";

// True when no frame of the loudness envelope (20 ms frames every 5 ms) rises above
// kSilenceRms; also for an empty recording. Throws core::OperationCancelled on a stop request.
bool IsSilentRecording(std::span<const float> samples, double sampleRate, std::stop_token stop);

} // namespace kestrune::learn
