#include "learn/Learner.h"

#include "io/core/OperationCancelled.h"
#include "learn/ArchitectureSearch.h"
#include "learn/AudioAnalysis.h"
#include "learn/PitchCorrection.h"
#include "learn/ScoringAnalysis.h"
#include "learn/SearchCandidates.h"
#include "learn/SearchPlan.h"
#include "learn/SilentRecording.h"

#include "learn/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

constexpr std::size_t kArchitectureSlots = 5; // one per architecture number 0..4

// Candidates one search may evaluate at once, taking spare cores while they are free.
constexpr std::size_t kConcurrentCandidatesPerSearch = 4;

// The workers beyond one per search.
std::size_t SpareWorkers(const WorkerPool& workers, std::size_t searches)
{
    const std::size_t count = workers.WorkerCount();
    return count > searches ? count - searches : 0;
}

LearnResult NothingFound(LearnResult result)
{
    result.loss = std::numeric_limits<double>::infinity();
    return result;
}

} // namespace

double LearnRenderSeconds(const AudioFeatures& referenceFeatures)
{
    return std::clamp(referenceFeatures.durationSeconds, 0.25, 1.75);
}

LearnResult Learner::Learn(std::span<const float> samples, double sampleRate, std::uint64_t budget,
                           std::stop_token stop) const
{
    return LearnOn(LearnWorkers(), samples, sampleRate, budget, stop);
}

LearnResult LearnOn(WorkerPool& workers, std::span<const float> samples, double sampleRate, std::uint64_t budget,
                    std::stop_token stop)
{
    ThrowIfCancelled(stop);
    LearnResult result;
    if (samples.empty() || !(sampleRate > 1.0) || !std::isfinite(sampleRate))
        return NothingFound(std::move(result));

    // A patch learned from silence would sound at a level and pitch of the search's own making.
    if (IsSilentRecording(samples, sampleRate, stop))
        throw std::runtime_error(kSilentRecordingMessage);

    result.referenceFeatures = AnalyzeAudio(samples, sampleRate, stop);
    result.suggestions = SuggestArchitectures(result.referenceFeatures);
    if (result.suggestions.empty())
        return NothingFound(std::move(result));

    // Everything the searches read lives here until the last of them has ended.
    const double renderSeconds = LearnRenderSeconds(result.referenceFeatures);
    const double scoringSamples = std::min(std::trunc(sampleRate * renderSeconds), static_cast<double>(samples.size()));
    const auto scoringLength = static_cast<std::size_t>(scoringSamples);
    const ScoringAnalysis target = AnalyzeForScoring(samples.first(scoringLength), sampleRate, stop);
    const std::vector<float> pitchCandidates = PitchCandidates(result.referenceFeatures);
    const std::uint64_t share = BaseShare(budget, result.suggestions.size());
    CandidateSlots spareSlots(SpareWorkers(workers, result.suggestions.size()));

    std::vector<SearchParameters> searches;
    searches.reserve(result.suggestions.size());
    for (std::size_t rank = 0; rank < result.suggestions.size(); ++rank) {
        ThrowIfCancelled(stop);
        const dsp::Architecture architecture = result.suggestions[rank].architecture;
        searches.push_back({architecture, static_cast<std::uint64_t>(architecture), TaskBudget(share, rank),
                            result.referenceFeatures, pitchCandidates, stop, sampleRate, renderSeconds, target,
                            kConcurrentCandidatesPerSearch, &spareSlots, &workers});
    }
    // Every search has ended when this returns or throws, before the shared values go.
    std::vector<SearchResult> found = SearchArchitectures(searches);

    std::vector<ResultSlot> slots(kArchitectureSlots);
    for (SearchResult& search : found) {
        if (search.index < slots.size()) {
            slots[search.index].best = std::move(search.best);
            slots[search.index].found = true;
        }
        result.renders += search.renders;
    }

    const std::optional<std::size_t> choice = ChooseResultSlot(slots);
    if (!choice)
        return NothingFound(std::move(result));
    // The loss barely notices a few cents, so a carrier ratio just off a whole number can win;
    // a learned patch that plays out of tune is brought in tune when that costs little.
    SearchCandidate chosen = std::move(slots[*choice].best);
    if (std::optional<SearchCandidate> tuned =
            TuneToRecording(chosen, result.referenceFeatures, target, sampleRate, renderSeconds, stop))
        chosen = std::move(*tuned);
    result.patch = chosen.patch;
    result.terms = chosen.terms;
    result.loss = result.terms.loss;

    // The chosen patch's render was analysed when it was scored; rendering it once more would
    // give the same samples.
    result.renderFeatures = chosen.features;
    return result;
}

} // namespace kestrune::learn
