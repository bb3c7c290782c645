#include "ui/sequence/harmony/ChordVoicing.h"

#include "ui/sequence/harmony/ChordNotes.h"
#include "ui/sequence/harmony/ChordTypes.h"

#include <algorithm>
#include <cstddef>

namespace kestrune::desktop::harmony {
namespace {

// Positions counted from the top of an ascending list: 1 is the highest.
void LowerFromTop(std::vector<int>& notes, std::size_t fromTop)
{
    notes[notes.size() - fromTop] -= 12;
}

void RaiseOddPositions(std::vector<int>& notes)
{
    for (std::size_t i = 1; i < notes.size(); i += 2)
        notes[i] += 12;
}

// The four rootless styles: the upper structure voiced up from an anchor tone.
std::vector<int> RootlessVoicing(std::vector<int> set, const std::vector<int>& intervals, unsigned style)
{
    std::erase(set, 0);
    if (set.empty())
        return set;
    int anchor = ThirdOf(intervals);
    if (style == kVoicingRootlessB) {
        anchor = SeventhOf(intervals);
        if (anchor < 0)
            anchor = set.back();
    }
    if (style == kVoicingUpperStructure && set.size() >= 4)
        std::erase(set, 7);
    for (int& note : set)
        if (note < anchor)
            note += 12;
    std::sort(set.begin(), set.end());
    if (style == kVoicingWideRootless)
        RaiseOddPositions(set);
    return set;
}

// The style's shape as intervals above the root (not yet sorted).
std::vector<int> ApplyStyle(const std::vector<int>& intervals, unsigned style)
{
    std::vector<int> notes = PitchClassSet(intervals); // close position
    switch (style) {
    case kVoicingClose:
        break;
    case kVoicingShell:
        notes = GuideTones(intervals, true);
        break;
    case kVoicingOpen:
        notes = intervals;
        if (notes.size() >= 5)
            std::erase(notes, 7);
        notes.front() -= 12;
        break;
    case kVoicingDrop2:
        if (notes.size() >= 2)
            LowerFromTop(notes, 2);
        break;
    case kVoicingDrop3:
        if (notes.size() >= 3)
            LowerFromTop(notes, 3);
        break;
    case kVoicingDrop24:
        // Both positions are counted in the close order; lowering leaves positions in place.
        if (notes.size() >= 2)
            LowerFromTop(notes, 2);
        if (notes.size() >= 4)
            LowerFromTop(notes, 4);
        break;
    case kVoicingSpread:
        RaiseOddPositions(notes);
        break;
    case kVoicingOctaveBass:
        notes.insert(notes.begin(), -12);
        break;
    case kVoicingGuideTones:
        notes = GuideTones(intervals, false);
        break;
    case kVoicingStacked:
        notes = intervals;
        break;
    default: // the rootless styles
        notes = RootlessVoicing(std::move(notes), intervals, style);
        break;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Moves the n lowest entries, one at a time, to the nearest octave strictly above the top.
void Invert(std::vector<int>& notes, int inversion)
{
    const int limit = static_cast<int>(notes.size()) - 1;
    const int n = std::clamp(inversion, 0, std::max(limit, 0));
    for (int i = 0; i < n; ++i) {
        const int lowest = notes.front();
        const int highest = notes.back();
        notes.erase(notes.begin());
        notes.push_back(lowest + 12 * ((highest - lowest) / 12 + 1));
    }
}

// Puts the nearest note of pitch class `bass` below the chord; a full chord first gives up its
// highest doubled pitch class. False when the chord is full and has nothing to give up.
bool AddSlashBass(std::vector<int>& notes, int bass)
{
    const int bassClass = PitchClassOf(bass);
    if (PitchClassOf(notes.front()) == bassClass)
        return true;
    if (notes.size() == dsp::kChordNoteCount) {
        for (std::size_t i = notes.size(); i-- > 1;) {
            const bool doubled = std::any_of(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(i),
                                             [&](int lower) { return PitchClassOf(lower) == PitchClassOf(notes[i]); });
            if (doubled) {
                notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (notes.size() == dsp::kChordNoteCount)
            return false;
    }
    const int lowest = notes.front();
    notes.insert(notes.begin(), lowest - 1 - PitchClassOf(lowest - 1 - bassClass));
    return true;
}

// Whole-octave moves into 0..127; false when the chord cannot fit.
bool FitRegister(std::vector<int>& notes)
{
    if (notes.empty() || notes.size() > dsp::kChordNoteCount || notes.back() - notes.front() > 127)
        return false;
    while (notes.front() < 0)
        for (int& note : notes)
            note += 12;
    while (notes.back() > 127)
        for (int& note : notes)
            note -= 12;
    return notes.front() >= 0;
}

} // namespace

dsp::KeyboardChord VoiceChord(unsigned rootNote, unsigned chordType, unsigned style, const VoicingOptions& options)
{
    if (rootNote > 127 || chordType >= kChordTypeCount || style >= kVoicingStyleCount)
        return {};
    std::vector<int> notes = ApplyStyle(ChordTypeIntervals(chordType), style);
    if (notes.empty())
        return {};
    Invert(notes, options.inversion);
    for (int& note : notes)
        note += static_cast<int>(rootNote);
    if (options.bass >= 0 && !AddSlashBass(notes, options.bass))
        return {};
    std::sort(notes.begin(), notes.end());
    if (!FitRegister(notes))
        return {};
    const dsp::KeyboardChord chord = ToKeyboardChord(std::move(notes));
    if (options.voices > 0)
        return FitVoiceCount(chord, options.voices, static_cast<int>(rootNote), static_cast<int>(chordType));
    return chord;
}

dsp::KeyboardChord FitVoiceCount(const dsp::KeyboardChord& chord, int voices, int rootNote, int chordType)
{
    if (chord.count == 0 || voices <= 0)
        return chord;
    const std::size_t target = static_cast<std::size_t>(std::clamp(voices, 2, 8));
    std::vector<int> notes = KeyboardChordNotes(chord);
    std::sort(notes.begin(), notes.end());

    while (notes.size() > target) {
        // A doubled pitch class goes first (its highest copy), then the least important tone,
        // the higher octave first among equals.
        std::ptrdiff_t victim = -1;
        for (std::size_t i = notes.size(); i-- > 1 && victim < 0;)
            for (std::size_t j = 0; j < i; ++j)
                if (PitchClassOf(notes[j]) == PitchClassOf(notes[i])) {
                    victim = static_cast<std::ptrdiff_t>(i);
                    break;
                }
        if (victim < 0) {
            int lowestScore = 0;
            for (std::size_t i = 0; i < notes.size(); ++i) {
                const int score = 10 * ToneImportance(notes[i], rootNote, chordType) - notes[i] / 12;
                if (victim < 0 || score < lowestScore) {
                    victim = static_cast<std::ptrdiff_t>(i);
                    lowestScore = score;
                }
            }
        }
        notes.erase(notes.begin() + victim);
    }

    const std::vector<int> original = notes;
    for (int k = 1; k <= 10 && notes.size() < target; ++k)
        for (const int note : original) {
            if (notes.size() >= target)
                break;
            const auto absent = [&](int candidate) {
                return candidate >= 0 && candidate <= 127 &&
                       std::find(notes.begin(), notes.end(), candidate) == notes.end();
            };
            if (absent(note + 12 * k))
                notes.push_back(note + 12 * k);
            else if (absent(note - 12 * k))
                notes.push_back(note - 12 * k);
        }
    return ToKeyboardChord(std::move(notes));
}

} // namespace kestrune::desktop::harmony
