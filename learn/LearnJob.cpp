/*
 * Reads a recording, limits it to its opening seconds and hands that part to the Learner, passing
 * the same stop token to both steps.
 */
#include "learn/LearnJob.h"

#include "learn/WavReader.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrune::learn {

std::size_t LearnedSampleCount(double sampleRate, std::size_t available)
{
    const double kept = std::trunc(std::max(sampleRate, 1.0) * kLearnedSeconds);
    // Comparing as doubles first means only a value below `available` reaches the cast, so it
    // cannot overflow.
    if (!(kept < static_cast<double>(available)))
        return available; // also for a rate that is not a number
    return static_cast<std::size_t>(kept);
}

std::shared_ptr<const LearnResult> RunLearnJob(const std::filesystem::path& wavFile, std::stop_token stop)
{
    const WavSamples wav = ReadWavFile(wavFile, stop);
    // A view, not a copy: wav must outlive the Learn call.
    const std::span<const float> kept(wav.samples.data(), LearnedSampleCount(wav.sampleRate, wav.samples.size()));
    return std::make_shared<const LearnResult>(Learner{}.Learn(kept, wav.sampleRate, kLearnBudget, stop));
}

} // namespace kestrune::learn
