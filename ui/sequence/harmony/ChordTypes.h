#pragma once
#include <array>
#include <string_view>
#include <vector>

// The fixed table of chord types and the interval helpers that the voicing styles build on.
// An interval is a number of semitones above the chord's root.
namespace kestrune::desktop::harmony {

inline constexpr unsigned kChordTypeCount = 64;

// A note or interval modulo 12, taken into 0..11 for negative values too (-1 is 11).
constexpr int PitchClassOf(int note)
{
    return ((note % 12) + 12) % 12;
}
inline constexpr int kMaxChordIntervals = 8;

struct ChordType {
    std::string_view name;        // menu text
    std::string_view suffix;      // written after the root in chord names; empty for Major
    std::string_view category;    // menu group
    std::string_view description; // one line for the sketchpad
    int intervals[kMaxChordIntervals] = {}; // ascending from 0, in their authored octaves
    int intervalCount = 0;                  // 2..7
};

// Row order is stored behaviour: chord type indices in patches and progressions, and the
// first-match rule of the chord-symbol reader, all refer to it.
extern const std::array<ChordType, kChordTypeCount> ChordTypeTable;

// The seven menu groups in order of first appearance in the table.
inline constexpr std::array<std::string_view, 7> kChordTypeCategories = {
    "Triads & simple", "Sevenths", "Extended", "Suspended",
    "Altered dominants", "Added tones & sixths", "Stacked intervals",
};

// The type's intervals; empty for a type of 64 or more.
std::vector<int> ChordTypeIntervals(unsigned chordType);

// The pitch classes (0..11) of the intervals, ascending, each once.
std::vector<int> PitchClassSet(const std::vector<int>& intervals);

// The interval that plays the third's part: 4, else 3, else 5 (sus4), else 2 (sus2), else the
// second interval (0 for fewer than two). Matched exactly: a 16 is no third.
int ThirdOf(const std::vector<int>& intervals);

// 11, else 10, else 9 for a diminished seventh (3, 6 and 9 present), else -1.
int SeventhOf(const std::vector<int>& intervals);

// Third, seventh and the explicit alterations (b5, #5, b9, #9, #11, b13), with the root first when
// asked; a chord without a seventh keeps its authored tones (without pitch class 0 when rootless).
std::vector<int> GuideTones(const std::vector<int>& intervals, bool withRoot);

// How much a note matters to the chord, 48 (perfect fifth) to 100 (root); 0 for a type of 64 or more.
int ToneImportance(int note, int rootNote, int chordType);

} // namespace kestrune::desktop::harmony
