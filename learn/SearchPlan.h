#pragma once
#include "learn/AudioFeatures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The fixed schedule of an architecture search and of the learner's budget split: which
// seeds and mutation amounts each phase uses and how many renders everything costs.
namespace kestrune::learn {

inline constexpr std::uint64_t kPitchTrialMutations = 2; // mutations per pitch candidate (j = 0, 1)
inline constexpr std::uint64_t kFinePassCount = 6;
inline constexpr std::uint64_t kSmallestTaskBudget = 6;

// Seeds of the three phases, in wrapping 64-bit arithmetic: architecture number, pitch
// candidate position and mutation number; refinement step; fine pass.
std::uint64_t PitchTrialSeed(std::uint64_t index, std::uint64_t pitchPosition, std::uint64_t mutation);
std::uint64_t RefinementSeed(std::uint64_t index, std::uint64_t step);
std::uint64_t FinePassSeed(std::uint64_t index, std::uint64_t pass);

// Mutation amounts: 0.16 and 0.31 for the two pitch-trial mutations; a refinement schedule
// falling from 0.438 to 0.018 with a jump of at least 0.24 every 13th step; six fine passes
// from 0.08 down to 0.01.
float PitchTrialAmount(std::uint64_t mutation);
float RefinementAmount(std::uint64_t step, std::uint64_t budget);
float FinePassAmount(std::uint64_t pass);

// Renders of one search: three per pitch candidate, one per refinement step, six fine passes.
std::uint64_t SearchRenderCount(std::uint64_t pitchCandidates, std::uint64_t budget);

// The fundamentals a search tries: the recording's own (220 Hz without one), then, when the
// pitch is uncertain, an octave below (from 35 Hz) and an octave above (up to 2200 Hz).
std::vector<float> PitchCandidates(const AudioFeatures& features);

// Refinement steps per architecture: the caller's budget shared equally among the
// suggestions (at least 6 each), then weighted by rank (1.55, 1.24, 1.02, 0.86, 0.74 ...).
std::uint64_t BaseShare(std::uint64_t budget, std::size_t suggestionCount);
std::uint64_t TaskBudget(std::uint64_t baseShare, std::size_t rank);

} // namespace kestrune::learn
