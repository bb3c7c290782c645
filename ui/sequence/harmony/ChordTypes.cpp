/*
 * Defines the chord vocabulary as semitone offsets from the root and answers questions about those
 * offsets. ChordTypeIntervals turns a type index into a working list, which PitchClassSet,
 * ThirdOf, SeventhOf and GuideTones then examine or reduce. ToneImportance starts from a sounding
 * note instead and looks up the list itself. Offsets of 12 and more are kept unfolded, so a ninth
 * (14) stays distinct from a suspended second (2), and the helpers rely on that difference. The
 * functions keep no state and may be called in any order.
 */
#include "ui/sequence/harmony/ChordTypes.h"

#include <algorithm>

namespace kestrune::desktop::harmony {

// The row index is the chord type used by progressions, parsing and naming, so rows must keep
// their places. The second text is the suffix: ChordName appends it and ParseChordSymbol compares
// it exactly, so it must stay unique, and changing one also breaks the progression texts that use
// it. Each offset list starts at 0 and rises. The last number is how many offsets are in use and
// must agree with the list: too small drops the upper tones, too large adds the array's zero
// padding as extra roots.
constexpr std::array<ChordType, kChordTypeCount> ChordTypeTable = {{
    /*  0 */ {"Major", "", "Triads & simple",
             "Major third and perfect fifth.",
             {0, 4, 7}, 3},
    /*  1 */ {"Minor", "m", "Triads & simple",
             "Minor third and perfect fifth.",
             {0, 3, 7}, 3},
    /*  2 */ {"maj7", "maj7", "Sevenths",
             "Major triad with a major seventh.",
             {0, 4, 7, 11}, 4},
    /*  3 */ {"m7", "m7", "Sevenths",
             "Minor triad with a minor seventh.",
             {0, 3, 7, 10}, 4},
    /*  4 */ {"7", "7", "Sevenths",
             "Major triad with a minor seventh.",
             {0, 4, 7, 10}, 4},
    /*  5 */ {"maj9", "maj9", "Extended",
             "Major seventh with a natural ninth.",
             {0, 4, 7, 11, 14}, 5},
    /*  6 */ {"m9", "m9", "Extended",
             "Minor seventh with a natural ninth.",
             {0, 3, 7, 10, 14}, 5},
    /*  7 */ {"9", "9", "Extended",
             "Dominant seventh with a natural ninth.",
             {0, 4, 7, 10, 14}, 5},
    /*  8 */ {"sus2", "sus2", "Suspended",
             "Second replaces the third.",
             {0, 2, 7}, 3},
    /*  9 */ {"sus4", "sus4", "Suspended",
             "Fourth replaces the third.",
             {0, 5, 7}, 3},
    /* 10 */ {"7sus4", "7sus4", "Suspended",
             "Suspended fourth with a minor seventh; no third.",
             {0, 5, 7, 10}, 4},
    /* 11 */ {"m7b5", "m7b5", "Sevenths",
             "Minor third, diminished fifth and minor seventh.",
             {0, 3, 6, 10}, 4},
    /* 12 */ {"dim7", "dim7", "Sevenths",
             "Diminished seventh: four evenly spaced minor thirds.",
             {0, 3, 6, 9}, 4},
    /* 13 */ {"m(maj7)", "m(maj7)", "Sevenths",
             "Minor triad with a major seventh.",
             {0, 3, 7, 11}, 4},
    /* 14 */ {"7b9", "7b9", "Altered dominants",
             "Dominant seventh with a flattened ninth.",
             {0, 4, 7, 10, 13}, 5},
    /* 15 */ {"6", "6", "Added tones & sixths",
             "Major triad with a sixth; no seventh.",
             {0, 4, 7, 9}, 4},
    /* 16 */ {"m6", "m6", "Added tones & sixths",
             "Minor triad with a major sixth; no seventh.",
             {0, 3, 7, 9}, 4},
    /* 17 */ {"13", "13", "Extended",
             "Dominant seventh, ninth and thirteenth; fifth and eleventh omitted.",
             {0, 4, 10, 14, 21}, 5},
    /* 18 */ {"Power / 5", "5", "Triads & simple",
             "Root and perfect fifth; no major or minor third.",
             {0, 7}, 2},
    /* 19 */ {"Diminished", "dim", "Triads & simple",
             "Minor third and diminished fifth.",
             {0, 3, 6}, 3},
    /* 20 */ {"Augmented", "aug", "Triads & simple",
             "Major third and augmented fifth.",
             {0, 4, 8}, 3},
    /* 21 */ {"add9", "add9", "Added tones & sixths",
             "Major triad with a ninth; no seventh.",
             {0, 4, 7, 14}, 4},
    /* 22 */ {"m(add9)", "m(add9)", "Added tones & sixths",
             "Minor triad with a ninth; no seventh.",
             {0, 3, 7, 14}, 4},
    /* 23 */ {"add11", "add11", "Added tones & sixths",
             "Major triad with an eleventh; the third is retained.",
             {0, 4, 7, 17}, 4},
    /* 24 */ {"m(add11)", "m(add11)", "Added tones & sixths",
             "Minor triad with an eleventh; no seventh.",
             {0, 3, 7, 17}, 4},
    /* 25 */ {"add#11", "add#11", "Added tones & sixths",
             "Major triad with a raised eleventh; perfect fifth retained.",
             {0, 4, 7, 18}, 4},
    /* 26 */ {"6/9", "6/9", "Added tones & sixths",
             "Major sixth and ninth, without a seventh.",
             {0, 4, 7, 9, 14}, 5},
    /* 27 */ {"m6/9", "m6/9", "Added tones & sixths",
             "Minor triad with a major sixth and ninth; no seventh.",
             {0, 3, 7, 9, 14}, 5},
    /* 28 */ {"maj7#11", "maj7#11", "Extended",
             "Major seventh with a raised eleventh; fifth retained.",
             {0, 4, 7, 11, 18}, 5},
    /* 29 */ {"maj7#5", "maj7#5", "Sevenths",
             "Augmented triad with a major seventh; no perfect fifth.",
             {0, 4, 8, 11}, 4},
    /* 30 */ {"maj7b5", "maj7b5", "Sevenths",
             "Major seventh with a flattened fifth; no perfect fifth.",
             {0, 4, 6, 11}, 4},
    /* 31 */ {"7#5", "7#5", "Altered dominants",
             "Augmented dominant seventh; no perfect fifth.",
             {0, 4, 8, 10}, 4},
    /* 32 */ {"7b5", "7b5", "Altered dominants",
             "Dominant seventh with a flattened fifth; no perfect fifth.",
             {0, 4, 6, 10}, 4},
    /* 33 */ {"m9b5", "m9b5", "Extended",
             "Half-diminished seventh with a natural ninth.",
             {0, 3, 6, 10, 14}, 5},
    /* 34 */ {"dim(maj7)", "dim(maj7)", "Sevenths",
             "Diminished triad with a major seventh.",
             {0, 3, 6, 11}, 4},
    /* 35 */ {"maj11", "maj11", "Extended",
             "Full major eleventh; the major third and natural eleventh create tension.",
             {0, 4, 7, 11, 14, 17}, 6},
    /* 36 */ {"m11", "m11", "Extended",
             "Minor seventh with a ninth and eleventh.",
             {0, 3, 7, 10, 14, 17}, 6},
    /* 37 */ {"11", "11", "Extended",
             "Full dominant eleventh, including its third; use 9sus4 for a suspended sound.",
             {0, 4, 7, 10, 14, 17}, 6},
    /* 38 */ {"maj13", "maj13", "Extended",
             "Major seventh with ninth and thirteenth; natural eleventh omitted.",
             {0, 4, 7, 11, 14, 21}, 6},
    /* 39 */ {"m13", "m13", "Extended",
             "Full minor thirteenth with a natural sixth, ninth and eleventh.",
             {0, 3, 7, 10, 14, 17, 21}, 7},
    /* 40 */ {"m(maj9)", "m(maj9)", "Extended",
             "Minor major seventh with a natural ninth.",
             {0, 3, 7, 11, 14}, 5},
    /* 41 */ {"m(maj11)", "m(maj11)", "Extended",
             "Minor major seventh with ninth and eleventh.",
             {0, 3, 7, 11, 14, 17}, 6},
    /* 42 */ {"m11b5", "m11b5", "Extended",
             "Half-diminished seventh with ninth and eleventh.",
             {0, 3, 6, 10, 14, 17}, 6},
    /* 43 */ {"7#9", "7#9", "Altered dominants",
             "Dominant seventh with a raised ninth; major third retained.",
             {0, 4, 7, 10, 15}, 5},
    /* 44 */ {"7#11", "7#11", "Altered dominants",
             "Dominant seventh with a raised eleventh; perfect fifth retained.",
             {0, 4, 7, 10, 18}, 5},
    /* 45 */ {"7b13", "7b13", "Altered dominants",
             "Dominant seventh with a flattened thirteenth; perfect fifth retained.",
             {0, 4, 7, 10, 20}, 5},
    /* 46 */ {"9#11", "9#11", "Altered dominants",
             "Dominant ninth with a raised eleventh.",
             {0, 4, 7, 10, 14, 18}, 6},
    /* 47 */ {"9b13", "9b13", "Altered dominants",
             "Dominant ninth with a flattened thirteenth.",
             {0, 4, 7, 10, 14, 20}, 6},
    /* 48 */ {"13b9", "13b9", "Altered dominants",
             "Dominant seventh, flattened ninth and natural thirteenth; fifth omitted.",
             {0, 4, 10, 13, 21}, 5},
    /* 49 */ {"13#9", "13#9", "Altered dominants",
             "Dominant seventh, raised ninth and natural thirteenth; fifth omitted.",
             {0, 4, 10, 15, 21}, 5},
    /* 50 */ {"7b9#11", "7b9#11", "Altered dominants",
             "Dominant seventh with flattened ninth and raised eleventh; fifth omitted.",
             {0, 4, 10, 13, 18}, 5},
    /* 51 */ {"7#9b13", "7#9b13", "Altered dominants",
             "Dominant seventh with raised ninth and flattened thirteenth; fifth omitted.",
             {0, 4, 10, 15, 20}, 5},
    /* 52 */ {"7b9b13", "7b9b13", "Altered dominants",
             "Dominant seventh with flattened ninth and thirteenth; fifth omitted.",
             {0, 4, 10, 13, 20}, 5},
    /* 53 */ {"7#5b9", "7#5b9", "Altered dominants",
             "Augmented dominant seventh with a flattened ninth.",
             {0, 4, 8, 10, 13}, 5},
    /* 54 */ {"7#5#9", "7#5#9", "Altered dominants",
             "Augmented dominant seventh with a raised ninth.",
             {0, 4, 8, 10, 15}, 5},
    /* 55 */ {"7b5b9", "7b5b9", "Altered dominants",
             "Dominant seventh with flattened fifth and ninth.",
             {0, 4, 6, 10, 13}, 5},
    /* 56 */ {"7alt", "7alt", "Altered dominants",
             "Both altered fifths and both altered ninths, with third and seventh; no natural fifth or ninth.",
             {0, 4, 6, 8, 10, 13, 15}, 7},
    /* 57 */ {"9sus4", "9sus4", "Suspended",
             "Suspended dominant ninth, without a third.",
             {0, 5, 7, 10, 14}, 5},
    /* 58 */ {"13sus4", "13sus4", "Suspended",
             "Suspended dominant thirteenth, without a third.",
             {0, 5, 7, 10, 14, 21}, 6},
    /* 59 */ {"7sus4b9", "7sus4b9", "Suspended",
             "Suspended dominant seventh with a flattened ninth; no third.",
             {0, 5, 7, 10, 13}, 5},
    /* 60 */ {"maj7sus2", "maj7sus2", "Suspended",
             "Suspended second with a major seventh, without a third.",
             {0, 2, 7, 11}, 4},
    /* 61 */ {"maj7sus4", "maj7sus4", "Suspended",
             "Suspended fourth with a major seventh, without a third.",
             {0, 5, 7, 11}, 4},
    /* 62 */ {"Quartal / fourths", "quartal", "Stacked intervals",
             "Five perfect fourths-based voices. Choose Stacked for the literal fourths spacing.",
             {0, 5, 10, 15, 20}, 5},
    /* 63 */ {"Quintal / fifths", "quintal", "Stacked intervals",
             "Five perfect fifths-based voices. Choose Stacked for the literal fifths spacing.",
             {0, 7, 14, 21, 28}, 5},
}};

namespace {
// Compares exact offsets without folding octaves: searching for 2 does not find 14, and searching
// for 3 does not find the raised ninth, 15.
bool Contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

std::vector<int> ChordTypeIntervals(unsigned chordType)
{
    // The parameter is unsigned, so a negative type cast by a caller becomes a huge value and is
    // caught by this one test.
    if (chordType >= kChordTypeCount)
        return {};
    const ChordType& row = ChordTypeTable[chordType];
    // Copies just the offsets in use; the unused end of the row's array holds zeros that would
    // otherwise read as roots.
    return std::vector<int>(row.intervals, row.intervals + row.intervalCount);
}

// Reduces offsets to the distinct pitch classes they sound, in ascending order. The maj9 row {0,
// 4, 7, 11, 14} gives {0, 2, 4, 7, 11}; an empty list gives an empty set.
std::vector<int> PitchClassSet(const std::vector<int>& intervals)
{
    std::vector<int> set;
    set.reserve(intervals.size());
    for (const int interval : intervals)
        set.push_back(PitchClassOf(interval));
    // Folding can break the ascending order, as 14 becomes 2 behind 11, and std::unique removes
    // just neighbouring repeats, so the sort has to come first.
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

// Finds the tone that fills the place of the third, so that suspended chords also have one to work
// with.
int ThirdOf(const std::vector<int>& intervals)
{
    // Real thirds are tried before the suspended fourth and second. Offsets are compared unfolded:
    // 7#9 {0, 4, 7, 10, 15} gives 4, and the eleventh (17) or ninth (14) of m11 is not taken for a
    // suspension.
    for (const int candidate : {4, 3, 5, 2})
        if (Contains(intervals, candidate))
            return candidate;
    // Without such a tone the second entry stands in: the power chord {0, 7} gives 7. A list with
    // fewer than two entries gives 0, the root.
    return intervals.size() >= 2 ? intervals[1] : 0;
}

// Returns the seventh's offset, or -1 when the chord has none; GuideTones uses the sign to choose
// between its two ways of working.
int SeventhOf(const std::vector<int>& intervals)
{
    if (Contains(intervals, 11))
        return 11;
    if (Contains(intervals, 10))
        return 10;
    // An offset of 9 is a seventh just in the company of 3 and 6, as in dim7 {0, 3, 6, 9}. In the
    // rows "6" and "m6" the same 9 is a sixth, and both give -1.
    if (Contains(intervals, 3) && Contains(intervals, 6) && Contains(intervals, 9))
        return 9;
    return -1;
}

// Thins a chord to the tones that define its colour: third, seventh and altered tones, with the
// root on request. The perfect fifth goes as well when there is a seventh: 13 {0, 4, 10, 14, 21}
// without root becomes {4, 10}, and 7#9b13 {0, 4, 10, 15, 20} becomes {4, 10, 15, 20}.
std::vector<int> GuideTones(const std::vector<int>& intervals, bool withRoot)
{
    const int seventh = SeventhOf(intervals);
    std::vector<int> tones;
    // Without a seventh there is no third-and-seventh pair to reduce to, so the chord stays whole
    // apart from the root: "6" gives {4, 7, 9}.
    if (seventh < 0) {
        for (const int interval : intervals)
            if (withRoot || PitchClassOf(interval) != 0)
                tones.push_back(interval);
        return tones;
    }
    if (withRoot)
        tones.push_back(0);
    // For suspended chords this is the fourth or second, so 9sus4 without root becomes {5, 10}.
    tones.push_back(ThirdOf(intervals));
    tones.push_back(seventh);
    // Explicit alterations stay; plain ninths, elevenths and thirteenths go.
    for (const int altered : {6, 8, 13, 15, 18, 20})
        if (Contains(intervals, altered))
            tones.push_back(altered);
    // Altered fifths are added after the seventh although they lie below it: maj7b5 collects 4,
    // 11, 6 and leaves as 4, 6, 11.
    std::sort(tones.begin(), tones.end());
    // Repeats arise when ThirdOf falls back to the second entry: for {0, 10} both third and
    // seventh are 10.
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    return tones;
}

// Weighs a sounding note by its distance above the root, a higher number meaning a tone that
// matters more to the chord. Octaves do not count: over root 48, note 62 is 14 semitones up and is
// treated as 2. The note is not checked for membership in the chord, so a foreign note also gets
// the weight of its distance. A type outside the table gives 0, below the weight of any tone.
int ToneImportance(int note, int rootNote, int chordType)
{
    if (chordType < 0 || chordType >= static_cast<int>(kChordTypeCount))
        return 0;
    const std::vector<int> intervals = ChordTypeIntervals(static_cast<unsigned>(chordType));
    // Tells extensions from suspensions: once octaves are folded away, a ninth and a suspended
    // second are both 2, and just the presence of a third separates them. For m9 that tone weighs
    // 72, for sus2 it weighs 92.
    const bool hasThird = Contains(intervals, 3) || Contains(intervals, 4);
    // The same test as in SeventhOf; the two must agree, or a diminished seventh would be kept as
    // a guide tone there but weighed as a sixth here.
    const bool diminished = Contains(intervals, 3) && Contains(intervals, 6) && Contains(intervals, 9);
    // The difference is folded to 0..11, so a note below the root is handled too: 46 over root 48
    // is -2, which becomes 10, a minor seventh.
    switch (PitchClassOf(note - rootNote)) {
    case 0: return 100;
    case 3:
    // A raised ninth also lands here, since 15 folds to 3; in 7#9 it weighs the same as the major
    // third.
    case 4: return 92;
    case 2: return hasThird ? 72 : 92;  // a ninth, else a suspended second
    case 5: return hasThird ? 68 : 90;  // an eleventh, else a suspended fourth
    case 10:
    // Sevenths rank just below the thirds, so the pair that GuideTones keeps also stands near the
    // top here.
    case 11: return 88;
    case 9: return diminished ? 88 : 64; // the diminished seventh, else a sixth or thirteenth
    case 1:
    case 6:
    // Altered ninths, fifths, elevenths and thirteenths fold to these classes and rank above the
    // plain extensions at 72, 68 and 64, in line with GuideTones keeping them and dropping the
    // plain ones.
    case 8: return 84;
    // The other eleven classes have their own cases, so just 7 arrives here, with the lowest
    // weight of a known chord type.
    default: return 48;                 // 7: the perfect fifth
    }
}

} // namespace kestrune::desktop::harmony
