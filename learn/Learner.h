#pragma once
#include "learn/ArchitectureSuggestions.h"
#include "learn/AudioFeatures.h"
#include "learn/CandidateScoring.h"
#include "model/Patch.h"

#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrune::learn {

// What a learn found. Nothing found: the default patch, loss positive infinity.
struct LearnResult {
    dsp::Patch patch;
    AudioFeatures referenceFeatures; // the whole recording as passed in
    AudioFeatures renderFeatures;    // of the chosen patch's render
    std::vector<ArchitectureSuggestion> suggestions; // best first
    ScoreTerms terms;                // of the chosen candidate
    double loss = 0.0;               // terms.loss
    std::uint64_t renders = 0;       // by all searches
};

// Turns a mono recording into a patch: analyses it, ranks the synthesis families, searches
// every suggested family at once (their candidates rendered with engines of their own on the
// process's LearnWorkers), keeps the lowest loss, preferring a simpler patch when two losses
// are practically equal, and brings the kept patch in tune with the recording when it plays
// off its pitch. The same samples always give the same result, whatever the thread timing and
// the number of workers.
class Learner {
public:
    // `budget` refinement steps are shared among the families by rank. Renders and scores at
    // most 1.75 s of the recording (at least 0.25 s of render). Throws core::OperationCancelled
    // on a stop request, std::runtime_error("The recording is silent") for a recording that
    // never rises above kSilenceRms, and passes on any other exception of a search once every
    // task has ended.
    LearnResult Learn(std::span<const float> samples, double sampleRate, std::uint64_t budget,
                      std::stop_token stop) const;
};

class WorkerPool;

// Learner::Learn with the candidates evaluated on `workers` instead of the process's
// LearnWorkers; the result is the same for any number of workers.
LearnResult LearnOn(WorkerPool& workers, std::span<const float> samples, double sampleRate, std::uint64_t budget,
                    std::stop_token stop);

// The render and scoring window of a learn: the recording's duration limited to 0.25 .. 1.75 s.
double LearnRenderSeconds(const AudioFeatures& referenceFeatures);

} // namespace kestrune::learn
