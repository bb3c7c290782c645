#pragma once
#include "learn/Learner.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>

namespace kestrune::learn {

inline constexpr std::uint64_t kLearnBudget = 144; // refinement steps of a learn from a file
inline constexpr double kLearnedSeconds = 4.0;    // a longer recording is learned from its start

// Learns a patch from a WAV recording: reads it, keeps its first LearnedSampleCount samples
// and learns from them with the budget of 144. Meant to run on the LearnExecutor:
//   LearnExecutor().Submit<std::shared_ptr<const LearnResult>>(
//       [path](std::stop_token stop) { return RunLearnJob(path, stop); });
// Throws core::OperationCancelled on a stop request and std::runtime_error with the reader's
// message for a file that cannot be learned from.
std::shared_ptr<const LearnResult> RunLearnJob(const std::filesystem::path& wavFile, std::stop_token stop);

// How many of `available` samples a learn keeps: at most truncate(max(rate, 1) x 4).
std::size_t LearnedSampleCount(double sampleRate, std::size_t available);

} // namespace kestrune::learn
