/*
 * Holds the built-in progressions as readable text and turns them into numeric chords on first
 * use. ChordProgressions triggers BuildProgressionTable, which passes the chord text of a row to
 * ParseProgressionChords, which in turn reads one name at a time through ParseChordSymbol. Because
 * the text is written in C, the pitch class of a parsed root is already its distance above the
 * key, and BuildChordProgression can transpose by adding the key. The finished table is shared by
 * its callers and does not change afterwards.
 */
#include "ui/sequence/harmony/ChordProgressions.h"

#include "ui/sequence/harmony/ChordNaming.h"
#include "ui/sequence/harmony/ChordTypes.h"

#include <string_view>

namespace kestrune::desktop::harmony {
namespace {

// Each progression is written as its eight chord names in the key of C.
struct ProgressionText {
    // The views in this struct point at string literals, which live as long as the program;
    // BuildProgressionTable copies them into owning strings.
    std::string_view name;
    // Free text that is not parsed, so degree names such as "bVI" here have no effect on the
    // chords and must be kept in step with them by hand.
    std::string_view description;
    // Names are separated by spaces, so a name cannot contain one. The part after the root must
    // equal a suffix in ChordTypeTable exactly: "Am(add9)" is read, while "Amadd9" matches no row.
    std::string_view chordsInC;
    // Rows of one group repeat the same text and stand next to each other; a new row belongs
    // beside its group, with identical spelling.
    std::string_view collection;
};

// A row's position is its progression index, and the numbers in the comments are for the reader
// alone. Inserting or moving a row shifts what BuildChordProgression returns for later indexes.
// The chord text is not checked at compile time; a misspelt name shows up as an out-of-table type
// when the table is built. Row 0 reads as root 2 type 6 for "Dm9", root 7 type 17 for "G13", root
// 0 type 5 for "Cmaj9", and ends with root 0 type 15 for "C6".
constexpr ProgressionText kProgressionTexts[] = {
    /*  0 */ {"Major ii-V-I",
             "Guide-tone movement through a major cadence.",
             "Dm9 G13 Cmaj9 Am9 Dm9 G9 Cmaj9 C6", "Original collection"},
    /*  1 */ {"Minor ii-V-i",
             "Half-diminished to altered dominant, resolving to minor.",
             "Dm7b5 G7b9 Cm9 Cm6 Dm7b5 G7b9 Cm9 Cm6", "Original collection"},
    /*  2 */ {"Soul turnaround",
             "I-vi-ii-V with sevenths, ninths and a dominant 13.",
             "Cmaj9 Am9 Dm9 G13 Cmaj9 Am9 Dm9 G9", "Original collection"},
    /*  3 */ {"Dream pop",
             "vi-IV-I-V with a suspended landing.",
             "Am9 Fmaj9 Cmaj9 G7sus4 Am9 Fmaj9 Cmaj9 G7sus4", "Original collection"},
    /*  4 */ {"Dorian space",
             "Minor ninth and a major IV dominant color.",
             "Cm9 F13 Cm9 F9 Cm9 F13 Cm9 F7sus4", "Original collection"},
    /*  5 */ {"Circle journey",
             "A chain of fourths with a secondary dominant.",
             "Cmaj9 Bm7b5 E7b9 Am9 Dm9 G13 Cmaj9 G9", "Original collection"},
    /*  6 */ {"Blues colors",
             "An eight-chord blues sketch, not a twelve-bar form.",
             "C9 F9 C13 C9 F9 F13 C9 G7b9", "Original collection"},
    /*  7 */ {"Cinematic minor",
             "i-bVI-bIII-bVII: spacious minor-key movement.",
             "Cm9 Abmaj9 Ebmaj9 Bb9 Cm9 Abmaj9 Ebmaj9 Bb7sus4", "Original collection"},
    /*  8 */ {"Four-chord lift",
             "I-V-vi-IV opens into a rising ii-iii-IV-V second half.",
             "C G Am F Dm Em F G", "Familiar & pop"},
    /*  9 */ {"Pop circle",
             "I-vi-IV-V followed by iii-vi-ii-V: a familiar loop with a new return.",
             "C Am F G Em Am Dm G", "Familiar & pop"},
    /* 10 */ {"Major walk",
             "A bright diatonic journey from I through iii, IV and V, then vi-IV-ii-V.",
             "C Em F G Am F Dm G", "Familiar & pop"},
    /* 11 */ {"Minor pop return",
             "i-bVI-bIII-bVII develops through iv and ends on a dominant seventh.",
             "Cm Ab Eb Bb Fm Cm Ab G7", "Familiar & pop"},
    /* 12 */ {"Minor cadence",
             "A simple i-iv-V-i grows into a half-diminished ii and a darker final cadence.",
             "Cm Fm G7 Cm Ab Dm7b5 G7b9 Cm6", "Familiar & pop"},
    /* 13 */ {"Folk lift",
             "Plain major and minor triads with a vi-ii-IV-V turn in the second half.",
             "C F C G Am Dm F G", "Familiar & pop"},
    /* 14 */ {"Power motion",
             "Root-and-fifth shapes move through a strong rock sequence without major or minor thirds.",
             "C5 Bb5 F5 C5 Eb5 Ab5 F5 G5", "Familiar & pop"},
    /* 15 */ {"Bright add-nine",
             "Open added-note chords lead into ii-iii-IV and a suspended V.",
             "Cadd9 Gadd9 Am(add9) Fadd9 Dm(add9) Em7 Fadd9 Gsus4", "Familiar & pop"},
    /* 16 */ {"Major-six drift",
             "Warm sixths and sixth-ninths frame a moving vi-ii-V turnaround.",
             "C6 Am7 Dm9 G13 C6/9 Em9 A7 Dm11", "Soul & R&B"},
    /* 17 */ {"Gospel plagal",
             "Major IV turns to minor iv before the tonic; a ii-V return completes the phrase.",
             "Cmaj9 Fmaj9 Fm6 Cmaj9 Am9 Dm11 G13 C6/9", "Soul & R&B"},
    /* 18 */ {"Soul backdoor",
             "I-iii-IV-bVII opens a backdoor return, followed by a conventional ii-V.",
             "Cmaj9 Em7 Fmaj9 Bb13 Cmaj9 Am9 Dm9 G13", "Soul & R&B"},
    /* 19 */ {"Neo-soul detour",
             "A ii-V-I-vi phrase returns through a tritone substitute and an altered VI.",
             "Dm11 G13 Cmaj9 Am9 Dm11 Db13 Cmaj9 A7alt", "Soul & R&B"},
    /* 20 */ {"Gospel passing",
             "A rising diminished connector leads to ii-V, then iii-VI-ii-V.",
             "Cmaj9 Dbdim7 Dm9 G13 Em7 A7b9 Dm9 G13", "Soul & R&B"},
    /* 21 */ {"Minor soul circle",
             "Minor i and iv travel through bVII and bIII before a full minor cadence.",
             "Cm9 Fm9 Bb13 Ebmaj9 Abmaj9 Dm7b5 G7b9 Cm6/9", "Soul & R&B"},
    /* 22 */ {"Major turnaround",
             "I-VI7-ii-V moves through iii-VI7-ii-V with a brighter dominant VI.",
             "Cmaj7 A7 Dm7 G7 Em7 A7b9 Dm9 G13", "Jazz"},
    /* 23 */ {"Minor turnaround",
             "A minor-major tonic and half-diminished vi lead through ii-V to minor sixth.",
             "Cm(maj7) Am7b5 Dm7b5 G7b9 Cm6 Fm9 Dm7b5 G7alt", "Jazz"},
    /* 24 */ {"Dominant bridge",
             "III7-VI7-II7-V7 is followed by a iii-VI-ii-V return with more tension.",
             "E7 A7 D7 G7 Em9 A7#9 Dm9 G7alt", "Jazz"},
    /* 25 */ {"Tritone return",
             "ii-bII-I replaces the usual V, with a secondary VI and altered final V.",
             "Dm9 Db13 Cmaj9 A7b9 Dm11 Db7#11 C6/9 G7alt", "Jazz"},
    /* 26 */ {"Secondary dominants",
             "Dominants of vi, ii and V connect the tonic to a final major-six-nine landing.",
             "Cmaj9 E7 Am9 A7 Dm9 D7 G13 C6/9", "Jazz"},
    /* 27 */ {"Chromatic ii-V pairs",
             "Four ii-V pairs descend by semitone; the sequence deliberately moves outside one key.",
             "Dm9 G13 Dbm9 Gb13 Cm9 F13 Bm9 E13", "Jazz"},
    /* 28 */ {"Diminished connectors",
             "Rising diminished passing chords connect I-ii-iii before a VI-ii-V return.",
             "C6 Dbdim7 Dm7 Ebdim7 Em7 A7b9 Dm9 G13", "Jazz"},
    /* 29 */ {"Minor-major tension",
             "The minor tonic changes seventh colour before iv-ii-V resolves its tension.",
             "Cm(maj7) Cm9 Cm6 Cm(maj7) Fm9 Dm7b5 G7b9 Cm(maj7)", "Jazz"},
    /* 30 */ {"Dorian journey",
             "A minor tonic and major IV explore Dorian's natural sixth without a leading-tone cadence.",
             "Cm9 F13 Dm7 Cm11 Bbmaj9 F9 Cm6/9 Cm9", "Modal"},
    /* 31 */ {"Lydian light",
             "The raised fourth colours the tonic, major II and related Lydian harmonies.",
             "Cmaj7#11 Dadd9 Cmaj9 Gmaj9 Bm7 Dadd9 Cmaj7#11 Cmaj9", "Modal"},
    /* 32 */ {"Mixolydian road",
             "Dominant-tonic colour, a major bVII and major IV stay inside a Mixolydian palette.",
             "C9 Bbadd9 F6 C13 Dm7 Bb Fadd9 C9", "Modal"},
    /* 33 */ {"Aeolian landscape",
             "Natural-minor i, bVI, iv and bVII open toward the relative major and return.",
             "Cm9 Abmaj9 Fm9 Bb9 Ebmaj9 Abmaj9 Fm11 Cm9", "Modal"},
    /* 34 */ {"Phrygian shadow",
             "The close bII and diminished fifth-degree triad define a Phrygian harmonic palette.",
             "Cm Dbmaj7 Cm Bbm7 Abmaj7 Dbmaj7 Gdim Cm", "Modal"},
    /* 35 */ {"Locrian study",
             "A half-diminished tonic moves among chords from the same Locrian collection.",
             "Cm7b5 Dbmaj7 Ebm7 Cm7b5 Fm7 Gbmaj7 Bbm7 Cm7b5", "Modal"},
    /* 36 */ {"Minor descent",
             "i-bVII-bVI-V descends into iv-bIII-ii-V for a stronger final return.",
             "Cm9 Bb Abmaj9 G7b9 Fm9 Ebmaj9 Dm7b5 G7alt", "Cinematic"},
    /* 37 */ {"Chromatic mediants",
             "Major-third-related major chords open into borrowed minor harmony and a dominant return.",
             "Cmaj9 Emaj9 Abmaj9 Cmaj7 Fm9 Dbmaj9 G7sus4 G7b9", "Cinematic"},
    /* 38 */ {"Rising major-nine planes",
             "The same major-nine colour rises by semitone; this is deliberate chromatic planing.",
             "Cmaj9 Dbmaj9 Dmaj9 Ebmaj9 Emaj9 Fmaj9 Gbmaj9 Gmaj9", "Cinematic"},
    /* 39 */ {"Minor-third orbit",
             "Minor chords circle by minor thirds, gain major sevenths, then approach an altered V.",
             "Cm9 Ebm9 Gbm9 Am9 Cm(maj7) Ebm(maj7) Gbm(maj7) G7alt", "Cinematic"},
    /* 40 */ {"Major-minor mirror",
             "A change of tonic mode opens borrowed bVI, iv and bII before a major landing.",
             "Cmaj9 Cm9 Abmaj9 Fm9 Dbmaj9 G7b9 Cm(maj7) Cmaj9", "Cinematic"},
    /* 41 */ {"Suspended ascent",
             "Suspended shapes rise in whole steps, then turn through V to an added-nine tonic.",
             "Csus2 Dsus2 Esus2 Gbsus2 Absus2 Bbsus2 Gsus4 Cadd9", "Cinematic"},
    /* 42 */ {"Suspension release",
             "A suspended V releases into a major tonic, then opens into vi and a bright IV.",
             "Cadd9 Fmaj9 Dm11 G9sus4 G13 Cmaj9 Am11 Fmaj7#11", "Ambient & suspended"},
    /* 43 */ {"Floating fourths",
             "Minor-eleventh and suspended chords move in fourths, then return through a suspended V.",
             "Cm11 F9sus4 Bbm11 Eb9sus4 Abmaj7#11 Dbmaj9 G9sus4 Cmaj9", "Ambient & suspended"},
    /* 44 */ {"Open major colours",
             "Sixth-ninth and raised-fourth colours drift through minor chords and a borrowed bVII.",
             "C6/9 Em9 Fmaj7#11 Dm11 Am9 Bbmaj7#11 G9sus4 Cmaj9", "Ambient & suspended"},
    /* 45 */ {"Minor air",
             "A soft minor opening travels through related major colours and a borrowed bII before returning.",
             "Cm(add9) Abmaj9 Fm11 Bb9sus4 Ebmaj9 Dbmaj7 G7sus4 Cm6/9", "Ambient & suspended"},
    /* 46 */ {"Blues turnaround sketch",
             "An eight-step blues sketch with VI-ii-V movement; this is not a twelve-bar form.",
             "C9 F9 C13 A7#9 Dm9 G13 C6 G7#9", "Blues & gospel"},
    /* 47 */ {"Gospel rise and release",
             "A diminished rise and tritone approach lead into major IV, minor iv and tonic sixth-ninth.",
             "C6 Dbdim7 Dm9 Db7#11 Cmaj9 Fmaj9 Fm6 C6/9", "Blues & gospel"},
    /* 48 */ {"Andalusian colour",
             "i-bVII-bVI-V with a second-half iv-bIII-ii-V return; common minor descent with a stronger close.",
             "Cm9 Bbmaj7 Abmaj9 G7b9 Fm9 Ebmaj7 Dm7b5 G7alt", "Songwriter turns"},
    /* 49 */ {"Axis lift",
             "I-V-vi-IV opens, then IV-I-V-vi mirrors the lift without leaving the familiar palette.",
             "Cadd9 Gadd9 Am(add9) Fadd9 Fmaj7 Cmaj9 Gsus4 Am9", "Songwriter turns"},
    /* 50 */ {"Sensitive cycle",
             "vi-V-IV-V then ii-V-I-vi: soft pop motion into a clear cadence and return.",
             "Am9 G7sus4 Fmaj9 G9 Dm9 G13 Cmaj9 Am7", "Songwriter turns"},
    /* 51 */ {"Royal road",
             "IV-V-iii-vi continues into ii-V-I-V: a Japanese pop turn with a clean landing.",
             "Fmaj9 G9 Em7 Am9 Dm9 G13 Cmaj9 G7sus4", "Songwriter turns"},
    /* 52 */ {"Modal interchange sketch",
             "I-bVII-bVI-bVII borrows Mixolydian colour, then iv-bVI-V-I darkens and resolves.",
             "Cmaj9 Bbadd9 Abmaj7 Bb9 Fm9 Abmaj9 G7b9 C6/9", "Songwriter turns"},
    /* 53 */ {"Ballad climb",
             "I-iii-IV-iv climbs into a vi-ii-V-I close with a brief minor-plagal colour.",
             "Cmaj7 Em7 Fmaj9 Fm6 Am9 Dm9 G13 Cmaj9", "Songwriter turns"},
};

// A name that does not read back leaves an out-of-table chord type, which voices as an empty pad
// (and which the table tests look for).
std::array<ProgressionChord, kProgressionLength> ParseProgressionChords(std::string_view text)
{
    // Default elements hold root 0 and type 0, which is a valid C major triad, so they cannot
    // serve as a mark for a missing chord.
    std::array<ProgressionChord, kProgressionLength> chords;
    // kChordTypeCount is one past the last table index. ChordTypeIntervals returns no notes for it
    // and ChordName returns empty text, so an unread slot stays silent and unnamed instead of
    // posing as a real chord.
    chords.fill({0, static_cast<std::int32_t>(kChordTypeCount)});
    // The loop runs over the slots, not over the text: with fewer than eight names the remaining
    // slots keep the mark, and a ninth name would be ignored.
    for (ProgressionChord& chord : chords) {
        // Skipping to the first non-space accepts leading spaces and runs of several spaces
        // between names.
        const std::size_t begin = text.find_first_not_of(' ');
        // This covers both an exhausted text and one with trailing spaces. It must come before
        // remove_prefix, which may not be given a length beyond the view.
        if (begin == std::string_view::npos)
            break;
        text.remove_prefix(begin);
        // For the last name find returns npos, and substr then takes everything that is left. The
        // token has at least one character, because the text now starts with a non-space.
        const std::string_view token = text.substr(0, text.find(' '));
        // The separating space stays in front of the text and is skipped in the next round.
        // Advancing before the parse result is known lets a bad name use up its own slot, so the
        // names after it keep their pads.
        text.remove_prefix(token.size());
        // For "Db13" the root takes two characters and gives 1, and the rest, "13", matches row
        // 17.
        const ChordSymbol symbol = ParseChordSymbol(token);
        // A progression chord has no place for a bass, so "C/E" is left marked as unread rather
        // than stored without its bass. "C6/9" is accepted, because its slash belongs to the
        // suffix and the parsed bass stays -1.
        if (symbol.ok && symbol.bass < 0)
            chord = {symbol.root, symbol.chordType};
    }
    return chords;
}

// Converts the rows in source order, so that an index into the result equals the row's index in
// kProgressionTexts. It builds a fresh table on each call; ChordProgressions is the place that
// keeps one.
std::vector<ChordProgression> BuildProgressionTable()
{
    std::vector<ChordProgression> table;
    // The final size is known, so the rows are added without the vector reallocating and moving
    // the strings already built.
    table.reserve(std::size(kProgressionTexts));
    // The initialiser follows the member order of ChordProgression, where the collection comes
    // after the chords; reordering that struct's string members would swap texts without a compile
    // error.
    for (const ProgressionText& text : kProgressionTexts)
        table.push_back({std::string(text.name), std::string(text.description), ParseProgressionChords(text.chordsInC),
                         std::string(text.collection)});
    return table;
}

} // namespace

const std::vector<ChordProgression>& ChordProgressions()
{
    // Building inside the function also makes a call during another file's static initialisation
    // work, since the inputs, kProgressionTexts and ChordTypeTable, are compile-time constants. If
    // building throws, the object counts as not initialised and the next call tries again.
    static const std::vector<ChordProgression> table = BuildProgressionTable(); // initialised once, thread-safe
    // Callers share this one object by reference. As it is const and keeps its size, indexes and
    // references into it remain usable until static objects are destroyed at exit.
    return table;
}

} // namespace kestrune::desktop::harmony
