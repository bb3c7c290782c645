/*
 * Re-voices a chord to sit close to the one before it, by shifting its upper voices in octaves,
 * optionally through their successive inversions, and keeping the cheapest result. VoiceLead takes
 * the unchanged voicing as the first best, then builds candidates, drops those outside the allowed
 * range, and lets VoiceLeadCost score the rest. Both functions match voices by position from the
 * bottom, so every list must be ascending before it is scored.
 */
#include "ui/sequence/harmony/VoiceLeading.h"

#include "ui/sequence/harmony/ChordNotes.h"

#include <algorithm>
#include <cstdlib>

namespace kestrune::desktop::harmony {

int VoiceLeadCost(const std::vector<int>& candidate, std::size_t start, const std::vector<int>& previous,
                  int currentTop)
{
    if (candidate.empty())
        return 0;
    int cost = 0;
    for (std::size_t i = start; i < candidate.size(); ++i) {
        // Surplus voices are measured against the previous top note. Against {60, 64, 67}, the
        // candidate {60, 65, 69} scored from 0 costs 4 * (0 + 1 + 2) = 12 here.
        if (!previous.empty())
            cost += 4 * std::abs(candidate[i] - previous[std::min(i, previous.size() - 1)]);
        if (i > start && candidate[i] - candidate[i - 1] < 3 && candidate[i] < 48)
            cost += 20; // close intervals in the low register sound muddy
    }
    const int top = *std::max_element(candidate.begin(), candidate.end());
    return cost + std::abs(top - currentTop);
}

dsp::KeyboardChord VoiceLead(const dsp::KeyboardChord& current, const dsp::KeyboardChord& previous, bool keepBass,
                             bool singleCandidate)
{
    if (current.count < 2 || current.count > dsp::kChordNoteCount || previous.count < 2 ||
        previous.count > dsp::kChordNoteCount)
        return current;
    std::vector<int> notes = KeyboardChordNotes(current);
    std::vector<int> before = KeyboardChordNotes(previous);
    std::sort(notes.begin(), notes.end());
    std::sort(before.begin(), before.end());

    const int bass = notes.front();
    const int top = notes.back();
    std::vector<int> upper(notes.begin() + (keepBass ? 1 : 0), notes.end());
    const int lo = std::max(keepBass ? bass : bass - 12, 0);
    const int hi = std::min(top + 12, 127);
    const std::size_t start = keepBass ? 1 : 0;

    std::vector<int> best = notes;
    // Scored by the same rule as the candidates, so a replacement must be strictly cheaper than
    // leaving the chord alone.
    int bestCost = VoiceLeadCost(notes, start, before, top);
    const std::size_t passes = singleCandidate ? 1 : upper.size();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (const int shift : {-24, -12, 0, 12, 24}) {
            std::vector<int> candidate;
            if (keepBass)
                candidate.push_back(bass);
            bool fits = true;
            for (const int voice : upper) {
                const int moved = voice + shift;
                fits = fits && moved >= lo && moved <= hi && (!keepBass || moved > bass);
                candidate.push_back(moved);
            }
            if (!fits)
                continue;
            std::sort(candidate.begin(), candidate.end());
            if (std::adjacent_find(candidate.begin(), candidate.end()) != candidate.end())
                continue;
            const int cost = VoiceLeadCost(candidate, start, before, top);
            if (cost < bestCost) { // ties keep the earlier candidate, the unchanged voicing first
                best = std::move(candidate);
                bestCost = cost;
            }
        }
        // The next inversion of the upper structure.
        const int lowest = upper.front();
        const int highest = upper.back();
        upper.erase(upper.begin());
        // The + 1 puts the note strictly above the top, keeping upper ascending and distinct: {64,
        // 67, 71} becomes {67, 71, 76}, and {60, 72} becomes {72, 84}.
        upper.push_back(lowest + 12 * ((highest - lowest) / 12 + 1));
    }
    return ToKeyboardChord(std::move(best));
}

} // namespace kestrune::desktop::harmony
