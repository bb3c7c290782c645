#include "learn/Learner.h"

#include "io/core/OperationCancelled.h"
#include "learn/ArchitectureSearch.h"
#include "learn/AudioAnalysis.h"
#include "learn/ScoringAnalysis.h"
#include "learn/SearchCandidates.h"
#include "learn/SearchPlan.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <sched.h>
#include <thread>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

constexpr std::size_t kArchitectureSlots = 5; // one per architecture number 0..4

// Candidates one search may evaluate at once, taking spare cores while they are free.
constexpr std::size_t kConcurrentCandidatesPerSearch = 4;

// The cores this process may run on: its affinity mask (taskset, a container's CPU set), which
// std::thread::hardware_concurrency ignores, else every core the system has.
std::size_t UsableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&mask));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// The cores beyond one per search.
std::size_t SpareCores(std::size_t searches)
{
    const std::size_t cores = UsableCores();
    return cores > searches ? cores - searches : 0;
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
    ThrowIfCancelled(stop);
    LearnResult result;
    if (samples.empty() || !(sampleRate > 1.0) || !std::isfinite(sampleRate))
        return NothingFound(std::move(result));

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
    CandidateSlots spareSlots(SpareCores(result.suggestions.size()));

    std::vector<ResultSlot> slots(kArchitectureSlots);
    {
        // Futures of std::async wait for their task when destroyed, so an exception thrown
        // below still lets every started search end before the shared values go.
        std::vector<std::future<SearchResult>> searches;
        searches.reserve(result.suggestions.size());
        for (std::size_t rank = 0; rank < result.suggestions.size(); ++rank) {
            ThrowIfCancelled(stop);
            const dsp::Architecture architecture = result.suggestions[rank].architecture;
            const SearchParameters parameters{architecture,
                                              static_cast<std::uint64_t>(architecture),
                                              TaskBudget(share, rank),
                                              result.referenceFeatures,
                                              pitchCandidates,
                                              stop,
                                              sampleRate,
                                              renderSeconds,
                                              target,
                                              kConcurrentCandidatesPerSearch,
                                              &spareSlots};
            searches.push_back(std::async(std::launch::async, SearchArchitecture, parameters));
        }
        for (std::future<SearchResult>& search : searches) {
            SearchResult found = search.get();
            if (found.index < slots.size()) {
                slots[found.index].best = std::move(found.best);
                slots[found.index].found = true;
            }
            result.renders += found.renders;
        }
    }

    const std::optional<std::size_t> choice = ChooseResultSlot(slots);
    if (!choice)
        return NothingFound(std::move(result));
    result.patch = slots[*choice].best.patch;
    result.terms = slots[*choice].best.terms;
    result.loss = result.terms.loss;

    // The search analysed the chosen patch's render when it scored it; rendering it once more
    // would give the same samples.
    result.renderFeatures = slots[*choice].best.features;
    return result;
}

} // namespace kestrune::learn
