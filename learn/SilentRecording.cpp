#include "learn/SilentRecording.h"

#include "learn/ScoringAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::learn {

bool IsSilentRecording(std::span<const float> samples, double sampleRate, std::stop_token stop)
{
    // The envelope holds log10(rms + 1e-5) as float; the threshold is compared the same way.
    const std::vector<float> loudness = LoudnessEnvelope(samples, sampleRate, stop);
    const float threshold = static_cast<float>(std::log10(kSilenceRms + 1e-5));
    return std::none_of(loudness.begin(), loudness.end(), [&](float level) { return level > threshold; });
}

} // namespace kestrune::learn
