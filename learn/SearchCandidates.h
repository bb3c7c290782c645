#pragma once
#include "learn/AudioFeatures.h"
#include "learn/CandidateScoring.h"
#include "model/Patch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace kestrune::learn {

// A scored patch; its loss orders the candidates.
struct SearchCandidate {
    dsp::Patch patch;
    ScoreTerms terms;
    AudioFeatures features; // of its render, as scoring analysed it (left empty by callers that need none)
};

inline constexpr std::size_t kKeptCandidates = 5;
inline constexpr std::size_t kCandidateListRoom = 8; // reserved once, so keeping never reallocates

// Adds a copy of the candidate and keeps the list sorted by ascending loss and at most five
// long. Equal losses keep the order in which they were offered; a loss that is not a number
// sorts last.
void KeepBestCandidates(std::vector<SearchCandidate>& list, const SearchCandidate& candidate);

// A loss as candidates are ordered by it: one that is not a number is worse than any other.
inline double OrderedLoss(double loss) { return std::isnan(loss) ? std::numeric_limits<double>::infinity() : loss; }

// KeepBestCandidates over any entry that holds a candidate: `candidateOf(entry)` gives it.
template <typename Entry, typename CandidateOf>
void KeepBest(std::vector<Entry>& list, const Entry& entry, CandidateOf candidateOf)
{
    list.push_back(entry);
    std::stable_sort(list.begin(), list.end(), [&](const Entry& a, const Entry& b) {
        return OrderedLoss(candidateOf(a).terms.loss) < OrderedLoss(candidateOf(b).terms.loss);
    });
    if (list.size() > kKeptCandidates)
        list.resize(kKeptCandidates);
}

// How elaborate a patch is for its architecture (about 1 for a plain subtractive patch, 0 for
// the retired architecture, 2 for an unknown one); breaks near-ties between architectures.
double PatchComplexity(const dsp::Patch& patch);

// The best candidate an architecture search found, by architecture number.
struct ResultSlot {
    SearchCandidate best;
    bool found = false;
};

// The slot the learner keeps: the lowest loss, visiting the slots in architecture order, except
// that a later slot within max(0.5 %, 0.001) of the choice's loss wins when its complexity is
// lower by more than 0.05. No slot when none was found.
std::optional<std::size_t> ChooseResultSlot(std::span<const ResultSlot> slots);

} // namespace kestrune::learn
