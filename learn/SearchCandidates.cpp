/*
 * Ranks scored patches and picks the one an architecture search ends with. KeepBestCandidates
 * feeds the templated KeepBest with plain candidates, while ChooseResultSlot compares the best
 * candidate of each filled slot. Loss decides first, read through OrderedLoss so that NaN counts
 * as infinity; PatchComplexity matters only between losses that nearly tie. The functions share no
 * state.
 */
#include "learn/SearchCandidates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::learn {
namespace {

template <std::size_t N>
int CountAbove(const float (&values)[N], float threshold)
{
    return static_cast<int>(std::count_if(std::begin(values), std::end(values), [&](float v) { return v > threshold; }));
}

} // namespace

void KeepBestCandidates(std::vector<SearchCandidate>& list, const SearchCandidate& candidate)
{
    KeepBest(list, candidate, [](const SearchCandidate& c) -> const SearchCandidate& { return c; });
}

double PatchComplexity(const dsp::Patch& p)
{
    using dsp::Architecture;
    switch (p.architecture) {
    case Architecture::Subtractive: {
        const float levels[] = {p.osc.sine, p.osc.saw, p.osc.square, p.osc.triangle, p.osc.noise};
        // Levels of 0.04 or less do not count: saw 0.8 and noise 0.05 through the Ladder filter
        // give 1 + 0.12 + 0.08 = 1.20.
        return 1.0 + 0.06 * CountAbove(levels, 0.04f) + (p.filter.model == dsp::FilterModel::Ladder ? 0.08 : 0.0);
    }
    case Architecture::Fm:
        return 1.32 + 0.04 * CountAbove(p.fm.matrix, 0.05f);
    case Architecture::Additive:
        return 1.18 + 0.006 * static_cast<double>(p.add.partials);
    case Architecture::Retired:
        return 0.0;
    case Architecture::Hybrid: {
        const float weights[] = {p.hybrid.subtractive, p.hybrid.fm, p.hybrid.additive, p.hybrid.wavetable};
        return 1.62 + 0.16 * CountAbove(weights, 0.05f);
    }
    }
    return 2.0;
}

std::optional<std::size_t> ChooseResultSlot(std::span<const ResultSlot> slots)
{
    std::optional<std::size_t> choice;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].found)
            continue;
        if (!choice) {
            choice = i;
            continue;
        }
        const double chosenLoss = OrderedLoss(slots[*choice].best.terms.loss);
        const double loss = OrderedLoss(slots[i].best.terms.loss);
        if (loss < chosenLoss) {
            // With a chosen loss of 0.4 the margin is max(0.002, 0.001) = 0.002, so a later slot
            // at 0.4015 with complexity 1.20 replaces one of 1.32. Two infinite losses also pass
            // this test, leaving complexity to decide.
            choice = i;
        } else if (loss <= chosenLoss + std::max(0.005 * chosenLoss, 0.001) &&
                   PatchComplexity(slots[i].best.patch) + 0.05 < PatchComplexity(slots[*choice].best.patch)) {
            choice = i;
        }
    }
    return choice;
}

} // namespace kestrune::learn
