/*
 * Computes the numbers that drive an architecture search: seeds, mutation amounts, render counts,
 * trial pitches and step budgets. Each function depends on its arguments and constants alone, so
 * equal inputs repeat the same schedule. BaseShare feeds TaskBudget, and SearchRenderCount takes
 * the number of pitch candidates and a step budget.
 */
#include "learn/SearchPlan.h"

#include <algorithm>
#include <cmath>

namespace kestrune::learn {

std::uint64_t PitchTrialSeed(std::uint64_t index, std::uint64_t pitchPosition, std::uint64_t mutation)
{
    return 16777619u * index + 31337u * pitchPosition + 104729u * mutation + 110073208347953u;
}

std::uint64_t RefinementSeed(std::uint64_t index, std::uint64_t step)
{
    return 16777619u * index + 7919u * step + 182189677728489u;
}

std::uint64_t FinePassSeed(std::uint64_t index, std::uint64_t pass)
{
    return 8191u * index + 65537u * pass + 218511420330677u;
}

float PitchTrialAmount(std::uint64_t mutation) { return mutation == 0 ? 0.16f : 0.31f; }

float RefinementAmount(std::uint64_t step, std::uint64_t budget)
{
    // Kept at 1 or more, so a budget of 0 or 1 does not divide by zero.
    const float last = static_cast<float>(budget > 1 ? budget - 1 : 1);
    // The step must not exceed last: a negative base with the exponent 1.4 would give NaN.
    const float x = std::pow(1.0f - static_cast<float>(step) / last, 1.4f) * 0.42f + 0.018f;
    // Applies to steps 12, 25, 38 and so on; an amount already above 0.24 stays as it is.
    return step % 13 == 12 ? std::max(0.24f, x) : x;
}

float FinePassAmount(std::uint64_t pass)
{
    constexpr float kAmounts[kFinePassCount] = {0.08f, 0.055f, 0.038f, 0.026f, 0.017f, 0.01f};
    // Passes beyond the table reuse its last amount, 0.01.
    return kAmounts[std::min<std::uint64_t>(pass, kFinePassCount - 1)];
}

std::uint64_t SearchRenderCount(std::uint64_t pitchCandidates, std::uint64_t budget)
{
    // Two pitch candidates and a budget of 100 cost 3 * 2 + 100 + 6 = 112 renders.
    return (1 + kPitchTrialMutations) * pitchCandidates + budget + kFinePassCount;
}

std::vector<float> PitchCandidates(const AudioFeatures& features)
{
    const float f = static_cast<float>(features.fundamentalHz > 20.0 ? features.fundamentalHz : 220.0);
    std::vector<float> out = {f};
    const bool uncertain =
        features.pitchConfidence < 0.68 || features.pitchStability < 0.55 || features.voicedFraction < 0.6;
    if (uncertain) {
        // At 60 Hz the lower octave, 30 Hz, is left out and only 120 Hz is added.
        if (f * 0.5f >= 35.0f)
            out.push_back(f * 0.5f);
        if (f * 2.0f <= 2200.0f)
            out.push_back(f * 2.0f);
    }
    return out;
}

std::uint64_t BaseShare(std::uint64_t budget, std::size_t suggestionCount)
{
    // No suggestions count as one, which avoids dividing by zero. The division drops the
    // remainder: 100 among 3 gives 33.
    return std::max(budget / std::max<std::uint64_t>(suggestionCount, 1), kSmallestTaskBudget);
}

std::uint64_t TaskBudget(std::uint64_t baseShare, std::size_t rank)
{
    constexpr double kRankWeights[] = {1.55, 1.24, 1.02, 0.86, 0.74};
    // Ranks past the fifth share the weight 0.74. A share of 33 at rank 1 gives 40.92, rounded to
    // 41.
    const double weight = kRankWeights[std::min(rank, std::size(kRankWeights) - 1)];
    const double steps = std::round(static_cast<double>(baseShare) * weight);
    // The bound is 2^64; converting a double that large to a 64-bit integer would be undefined.
    if (!(steps < 18446744073709551616.0))
        return UINT64_MAX; // a budget beyond any run
    return std::max(static_cast<std::uint64_t>(steps), kSmallestTaskBudget);
}

} // namespace kestrune::learn
