#pragma once
#include "learn/AudioFeatures.h"
#include "learn/CandidateSlots.h"
#include "learn/ScoringAnalysis.h"
#include "learn/SearchCandidates.h"
#include "learn/WorkerPool.h"
#include "model/PatchEnums.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// What one architecture search is given. The referenced values belong to the learner, stay
// unchanged while searches run and outlive every search; they are only read.
struct SearchParameters {
    dsp::Architecture architecture;
    std::uint64_t index;  // the architecture's number, 0..4
    std::uint64_t budget; // refinement steps
    const AudioFeatures& referenceFeatures;
    const std::vector<float>& pitchCandidates; // never empty
    const std::stop_token& stop;
    const double& sampleRate;
    const double& renderSeconds;
    const ScoringAnalysis& target;
    // How many candidates may be evaluated at once, on `workers`. Later steps are started
    // before the earlier ones are scored, on the guess that those leave the entry they mutate
    // in place; a step whose guess turns out wrong is started again, so the result is that of
    // one candidate at a time. With spare slots, every candidate beyond the first takes one.
    // Without workers the candidates are evaluated one at a time on the searching thread.
    std::size_t concurrentCandidates = 1;
    CandidateSlots* spareSlots = nullptr;
    WorkerPool* workers = nullptr;
};

// The outcome of one search.
struct SearchResult {
    std::uint64_t index = 0;  // the searched architecture's number
    SearchCandidate best;     // the lowest loss found
    std::uint64_t renders = 0;
};

// Searches one architecture: the seed patch at every pitch candidate with two mutations
// each, then `budget` refinement steps mutating the three best so far by a shrinking
// amount, then six fine passes around the best. Every candidate is rendered to mono, scored
// against the target and offered to a list of the five best. Deterministic: the seeds come
// from the architecture's number and the step, whatever the number of concurrent candidates.
// Throws core::OperationCancelled on a stop request (tested before every candidate and
// inside rendering and scoring).
SearchResult SearchArchitecture(const SearchParameters& parameters);

// Runs several searches at once, all of them under way from the start: the calling thread
// steers them and waits, their candidates are evaluated on the searches' workers. The results
// come in the order of `searches`. The first exception of any search ends them all and is
// passed on once every evaluation under way has stopped.
std::vector<SearchResult> SearchArchitectures(std::span<const SearchParameters> searches);

} // namespace kestrune::learn
