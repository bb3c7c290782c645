/*
 * Checks how search results are ranked: the short list that keeps the lowest losses, the
 * complexity given to a patch, and the choice between result slots, which weighs loss against
 * complexity. All inputs are built by hand, so nothing is rendered or searched. The choice cases
 * rely on a subtractive patch with zero levels being simpler than an fm patch, so a change to the
 * complexity figures can alter them too.
 */
#include "learn/SearchCandidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kestrune::learn;
using kestrune::dsp::Architecture;
using kestrune::dsp::Patch;

namespace {

SearchCandidate Candidate(double loss, float marker = 0.0f)
{
    SearchCandidate c;
    c.terms.loss = loss;
    c.patch.gain = marker; // tells equal losses apart
    return c;
}

Patch OfArchitecture(Architecture a)
{
    Patch p;
    p.architecture = a;
    return p;
}

} // namespace

TEST(SearchCandidates, TheListKeepsTheFiveLowestInOrder)
{
    std::vector<SearchCandidate> list;
    // Room must be reserved before the data pointer is taken, since reserve may itself move the
    // storage.
    list.reserve(kCandidateListRoom);
    const auto* storage = list.data();
    // Reference model: every loss so far, sorted. After 5, 3, 7, 1, 9 and 2 it begins 1, 2, 3, 5,
    // 7, and the list must hold just those five.
    std::vector<double> seen;
    for (double loss : {5.0, 3.0, 7.0, 1.0, 9.0, 2.0, 8.0, 4.0, 0.5, 6.0}) {
        KeepBestCandidates(list, Candidate(loss));
        seen.push_back(loss);
        std::sort(seen.begin(), seen.end());
        const std::size_t kept = std::min<std::size_t>(seen.size(), 5);
        ASSERT_EQ(list.size(), kept);
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(list[i].terms.loss, seen[i]);
    }
    EXPECT_EQ(list.data(), storage); // never reallocated

    // Equal losses keep the order they came in; a loss that is not a number goes last.
    std::vector<SearchCandidate> ties;
    // The NaN goes in first, so each later finite loss has to move ahead of it. It is recognised
    // by its marker, because NaN never compares equal to itself.
    KeepBestCandidates(ties, Candidate(std::numeric_limits<double>::quiet_NaN(), 9.0f));
    KeepBestCandidates(ties, Candidate(1.0, 1.0f));
    KeepBestCandidates(ties, Candidate(1.0, 2.0f));
    KeepBestCandidates(ties, Candidate(0.5, 3.0f));
    ASSERT_EQ(ties.size(), 4u);
    EXPECT_EQ(ties[0].patch.gain, 3.0f);
    EXPECT_EQ(ties[1].patch.gain, 1.0f);
    EXPECT_EQ(ties[2].patch.gain, 2.0f);
    EXPECT_EQ(ties[3].patch.gain, 9.0f);
}

TEST(SearchCandidates, ComplexityTable)
{
    Patch subtractive = OfArchitecture(Architecture::Subtractive);
    subtractive.osc = {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.5f, 0.0f};
    subtractive.filter.model = kestrune::dsp::FilterModel::Ladder;

    Patch quietSubtractive = OfArchitecture(Architecture::Subtractive);
    quietSubtractive.osc = {0.04f, 0.0f, 0.04f, 0.0f, 0.0f, 0.5f, 0.0f}; // 0.04 is not above 0.04

    Patch fm = OfArchitecture(Architecture::Fm);
    // Clears the matrix so that only the cells set below can count, whatever a default patch
    // holds.
    std::fill(std::begin(fm.fm.matrix), std::end(fm.fm.matrix), 0.0f);
    fm.fm.matrix[1] = 0.06f;
    fm.fm.matrix[6] = 2.0f;
    // Exactly at the threshold, so not counted. Widened to double, 0.05f is slightly more than
    // 0.05, so comparing against a double constant would count this cell.
    fm.fm.matrix[15] = 0.05f;

    Patch additive = OfArchitecture(Architecture::Additive);
    additive.add.partials = 30;

    Patch hybrid = OfArchitecture(Architecture::Hybrid);
    hybrid.hybrid = {0.05f, 0.0f, 0.0f, 0.0f};
    Patch fullHybrid = OfArchitecture(Architecture::Hybrid);
    fullHybrid.hybrid = {1.0f, 0.5f, 0.3f, 0.06f};

    struct Row {
        const char* what;
        Patch patch;
        double complexity;
    };
    // The fm row is 1.32 plus 0.08 for its two counted cells. The hybrid rows differ by 0.64 for
    // four layers. An enum value outside the known ones yields 2.0 instead of failing.
    const Row rows[] = {
        {"subtractive, five levels and the ladder", subtractive, 1.38},
        {"subtractive, nothing above 0.04", quietSubtractive, 1.0},
        {"fm, two cells above 0.05", fm, 1.40},
        {"additive, 30 partials", additive, 1.36},
        {"retired", OfArchitecture(Architecture::Retired), 0.0},
        {"hybrid, no layer above 0.05", hybrid, 1.62},
        {"hybrid, four layers", fullHybrid, 2.26},
        {"unknown architecture", OfArchitecture(static_cast<Architecture>(9)), 2.0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(PatchComplexity(row.patch), row.complexity, 1e-12) << row.what;
}

TEST(SearchCandidates, ChoiceRuleCases)
{
    // Slot 0 subtractive (complexity 1.0 with every level at 0), slot 1 fm (1.32 + cells).
    const auto slots = [](double loss0, double loss1, bool simplerLater) {
        // Only slots 0 and 2 are filled, so the result must be an index into the whole vector, not
        // a position among the found slots.
        std::vector<ResultSlot> s(5);
        s[0].found = true;
        s[0].best.terms.loss = loss0;
        s[0].best.patch = OfArchitecture(simplerLater ? Architecture::Fm : Architecture::Subtractive);
        s[2].found = true;
        s[2].best.terms.loss = loss1;
        s[2].best.patch = OfArchitecture(simplerLater ? Architecture::Subtractive : Architecture::Fm);
        // Zeroing the levels keeps the subtractive patch at its lowest complexity whatever the
        // default levels are.
        for (ResultSlot* slot : {&s[0], &s[2]})
            if (slot->best.patch.architecture == Architecture::Subtractive)
                slot->best.patch.osc = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
        return s;
    };
    struct Row {
        const char* what;
        double earlierLoss, laterLoss;
        bool laterIsSimpler;
        std::size_t chosen;
    };
    // The rule is not symmetric: a simpler later slot wins within the margin, but in the third row
    // the later slot wins on loss although the earlier one is simpler and only 0.004 worse.
    const Row rows[] = {
        {"later within the margin and simpler", 1.000, 1.004, true, 2},
        {"later within the margin, not simpler", 1.000, 1.004, false, 0},
        {"later lower", 1.004, 1.000, false, 2},
        {"later beyond the margin", 1.000, 1.006, true, 0},
        {"small losses: margin 0.001", 0.1, 0.1009, true, 2},
        {"small losses beyond 0.001", 0.1, 0.1011, true, 0},
        {"a loss that is not a number loses", std::nan(""), 5.0, false, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChooseResultSlot(slots(row.earlierLoss, row.laterLoss, row.laterIsSimpler)), row.chosen) << row.what;

    EXPECT_FALSE(ChooseResultSlot(std::vector<ResultSlot>(5)).has_value());
    std::vector<ResultSlot> single(5);
    // A lone found slot is chosen even though no loss was set on it.
    single[4].found = true;
    EXPECT_EQ(ChooseResultSlot(single), 4u);
}
