/*
 * Runs SearchArchitecture on a short sine and checks the number of renders, the quality of the
 * best patch, that running candidates side by side changes nothing, and that a stop request ends
 * the search. Reference holds the inputs that stay the same, and its Search method adds those that
 * vary from test to test. The last test drives CandidateSlots alone, without a search, to fix the
 * order in which waiting searches get free slots.
 */
#include "learn/ArchitectureSearch.h"

#include "io/core/OperationCancelled.h"
#include "learn/AudioAnalysis.h"
#include "learn/CandidateRendering.h"
#include "learn/SearchPlan.h"
#include "learn/SeedPatch.h"
#include "tests/learn/SignalFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace kestrune::learn;
using namespace kestrune::learn::testing;
using kestrune::core::OperationCancelled;
using kestrune::dsp::Architecture;
using kestrune::dsp::Quality;

namespace {

constexpr double kRate = 8000.0;

// A short reference and everything a search reads, as the learner would hold it.
struct Reference {
    // Members are initialized in the order they are declared, and features and target are both
    // computed from samples, so samples has to stay ahead of them.
    std::vector<float> samples = Sine(262.0, 0.3, 2000, kRate);
    AudioFeatures features = AnalyzeAudio(samples, kRate, {});
    ScoringAnalysis target = AnalyzeForScoring(samples, kRate, {});
    double sampleRate = kRate;
    double renderSeconds = 0.25;
    // A default token belongs to no stop source and never reports a stop, so searches run to the
    // end unless a test puts in another.
    std::stop_token stop;

    SearchResult Search(Architecture a, std::uint64_t budget, const std::vector<float>& pitches,
                        std::size_t concurrent = 1, CandidateSlots* spare = nullptr,
                        WorkerPool* workers = nullptr) const
    {
        return SearchArchitecture({a, static_cast<std::uint64_t>(a), budget, features, pitches, stop, sampleRate,
                                   renderSeconds, target, concurrent, spare, workers});
    }
};

// Compares bytes, which is stricter than comparing values: floats that differ in the last bit, or
// 0.0 and -0.0, count as different.
bool SamePatch(const kestrune::dsp::Patch& a, const kestrune::dsp::Patch& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(ArchitectureSearch, RendersThreePerPitchOnePerStepAndSixFinePasses)
{
    const Reference r;
    struct Row {
        Architecture architecture;
        std::uint64_t budget;
        std::vector<float> pitches;
    };
    const Row rows[] = {
        {Architecture::Subtractive, 2, {262.0f}},
        {Architecture::Additive, 1, {262.0f, 131.0f, 524.0f}},
    };
    for (const Row& row : rows) {
        const SearchResult found = r.Search(row.architecture, row.budget, row.pitches);
        EXPECT_EQ(found.renders, SearchRenderCount(row.pitches.size(), row.budget));
        EXPECT_EQ(found.index, static_cast<std::uint64_t>(row.architecture));
        EXPECT_EQ(found.best.patch.architecture, row.architecture);
        EXPECT_EQ(found.best.patch.quality, Quality::Factor4);
        EXPECT_NE(std::find(row.pitches.begin(), row.pitches.end(), found.best.patch.fundamental_hz),
                  row.pitches.end());

        // The best is at least as good as the seed patch the search starts from.
        kestrune::dsp::Patch seed = SeedPatch(r.features, row.architecture);
        // The seed gets the first of the row's pitches, one the search may use as well, so that
        // its loss is a fair yardstick.
        seed.fundamental_hz = row.pitches[0];
        const ScoreTerms seedTerms =
            ScoreCandidate(r.target, RenderCandidateMono(seed, kRate, r.renderSeconds, -1.0, {}), {});
        // A lower loss is better. Equality is allowed, for a search that finds nothing better than
        // its seed.
        EXPECT_LE(found.best.terms.loss, seedTerms.loss);
        // Its terms are those of its own render.
        const ScoreTerms again =
            ScoreCandidate(r.target, RenderCandidateMono(found.best.patch, kRate, r.renderSeconds, -1.0, {}), {});
        // Exact equality demands that rendering and scoring the same patch twice gives the same
        // bits.
        EXPECT_EQ(again.loss, found.best.terms.loss);
    }
}

TEST(ArchitectureSearch, ConcurrentCandidatesFindTheSamePatch)
{
    const Reference r;
    const std::vector<float> pitches = {262.0f, 131.0f};
    // One candidate at a time sets the yardstick. The runs below must match it exactly, so the
    // order in which workers finish must not influence the choice.
    const SearchResult one = r.Search(Architecture::Fm, 8, pitches, 1);
    WorkerPool workers(4);
    for (std::size_t concurrent : {1u, 2u, 4u}) {
        const SearchResult many = r.Search(Architecture::Fm, 8, pitches, concurrent, nullptr, &workers);
        EXPECT_TRUE(SamePatch(many.best.patch, one.best.patch)) << concurrent << " at once";
        EXPECT_EQ(many.best.terms.loss, one.best.terms.loss) << concurrent << " at once";
        EXPECT_EQ(many.renders, one.renders);
    }

    // With one spare slot: two candidates at once at most; the slot comes back, and the
    // search's own core with it, once the search ends.
    CandidateSlots spare(1);
    const SearchResult shared = r.Search(Architecture::Fm, 8, pitches, 4, &spare, &workers);
    EXPECT_TRUE(SamePatch(shared.best.patch, one.best.patch));
    // The count starts at 1 and stands at 2 after the search, so two takes succeed and the third
    // finds nothing.
    EXPECT_TRUE(spare.TryTake());
    EXPECT_TRUE(spare.TryTake());
    EXPECT_FALSE(spare.TryTake());
}

TEST(ArchitectureSearch, AStopRequestEndsTheSearch)
{
    Reference r;
    std::stop_source source;
    source.request_stop();
    r.stop = source.get_token();
    EXPECT_THROW(r.Search(Architecture::Hybrid, 3, {262.0f}), OperationCancelled);
    WorkerPool workers(2);
    // The same must hold with a worker pool and more candidates at once, three, than the pool has
    // workers, two.
    EXPECT_THROW(r.Search(Architecture::Hybrid, 3, {262.0f}, 3, nullptr, &workers), OperationCancelled);
}

TEST(CandidateSlots, FreeSlotsGoToTheWaitingSearchesWithTheMostWorkLeft)
{
    CandidateSlots slots(2);
    // The arguments are the search's number, its remaining work and whether it is waiting for a
    // slot.
    slots.Publish(0, 300, true);
    slots.Publish(1, 200, true);
    slots.Publish(2, 100, true);
    // A search gets a slot only if fewer waiting searches stand ahead of it than slots are free.
    // Search 2 has two ahead and two are free, so it is refused; once search 1 has taken one,
    // search 0 alone is enough to hold it back.
    EXPECT_FALSE(slots.TryTakeFor(2)); // both free slots are wanted by searches 0 and 1
    EXPECT_TRUE(slots.TryTakeFor(1));  // one search ahead, two slots free
    EXPECT_FALSE(slots.TryTakeFor(2));
    EXPECT_TRUE(slots.TryTakeFor(0));
    EXPECT_FALSE(slots.TryTakeFor(0)); // none left

    // A search that no longer waits lets the others go first; equal work goes by number.
    slots.Give();
    slots.Publish(0, 300, false);
    // Searches 1 and 2 now both have 100 left and one slot is free. The lower number goes first,
    // so 2 is refused and 1 succeeds.
    slots.Publish(1, 100, true);
    EXPECT_FALSE(slots.TryTakeFor(2));
    EXPECT_TRUE(slots.TryTakeFor(1));
    slots.Give();
    // With 0 and 1 no longer waiting, nobody stands ahead of search 2 and it takes the last slot.
    slots.Publish(1, 100, false);
    EXPECT_TRUE(slots.TryTakeFor(2));
    EXPECT_FALSE(slots.TryTake());
}
