/*
 * Pins down how chords are written as text and parsed back, how a stored chord keyboard is cleaned
 * up, and which pad is active after presses and releases. A seeded random test joins writing and
 * parsing by sending chords through both. The pad tests read the state's fields directly, since
 * the active pad follows from the held flags, the press stamps and the latch.
 */
#include "model/ChordPads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace kestrune::dsp;

namespace {

// Takes the first count entries; the slots after them are not part of the chord.
std::vector<int> Notes(const ChordParseResult& r) { return {r.notes, r.notes + r.count}; }

// The list may hold at most eight notes, the number of slots in a chord.
KeyboardChord Chord(std::initializer_list<std::uint8_t> notes)
{
    KeyboardChord c;
    c.count = 0;
    for (std::uint8_t n : notes)
        c.notes[c.count++] = n;
    return c;
}

} // namespace

TEST(ChordPads, NoteNames)
{
    struct Case { int note; const char* name; };
    // The octave is note / 12 - 1, so 61 gives 5 - 1 = 4 and the name C#4. Numbers outside 0 to
    // 127 are read as the nearest end: -5 as C-1 and 200 as G9.
    for (Case c : {Case{0, "C-1"}, {-5, "C-1"}, {60, "C4"}, {61, "C#4"}, {63, "Eb4"}, {66, "F#4"}, {68, "Ab4"},
                   {70, "Bb4"}, {71, "B4"}, {127, "G9"}, {200, "G9"}, {11, "B-1"}, {12, "C0"}})
        EXPECT_EQ(NoteName(c.note), c.name) << c.note;
}

TEST(ChordPads, NotesText)
{
    // The count decides, so a count of 0 gives empty text although the slots hold notes.
    EXPECT_EQ(ChordNotesText(KeyboardChord{{60, 64, 67}, 0}), "");
    EXPECT_EQ(ChordNotesText(Chord({60, 64, 67})), "C4 E4 G4");
    // A count of 12 claims more than the eight slots hold; the text must stop after the eighth.
    KeyboardChord overfull{{1, 2, 3, 4, 5, 6, 7, 8}, 12};
    EXPECT_EQ(ChordNotesText(overfull), "C#-1 D-1 Eb-1 E-1 F-1 F#-1 G-1 Ab-1");
}

TEST(ChordPads, ParseAcceptsEverySeparator)
{
    struct Case { const char* text; std::vector<int> notes; };
    // An accidental is applied after the octave, so it can cross into the next one: Cb4 is 60 - 1
    // = 59. A dash has two roles, a separator in C3-E3-G3 and the octave's sign in C-1, which is
    // note 0.
    const std::vector<Case> cases = {
        {"C3 E3 G3", {48, 52, 55}},
        {"C3,E3,G3", {48, 52, 55}},
        {"C3 - E3 , G3", {48, 52, 55}},
        {"C3-E3-G3", {48, 52, 55}},
        {"  c3 \t  e3\n ", {48, 52}},
        {"G3 C3", {55, 48}}, // entry order, not sorted
        {"E#3", {53}},
        {"Cb4", {59}},
        {"C-1", {0}},
        {"G9", {127}},
        {"Bb-1 b3 bb3", {10, 59, 58}},
        {"C3,\tE3", {48, 52}},
        {"C0 C1 C2 C3 C4 C5 C6 C7", {12, 24, 36, 48, 60, 72, 84, 96}},
    };
    for (const Case& c : cases) {
        const ChordParseResult r = ParseChordNotes(c.text);
        EXPECT_EQ(r.message, "") << c.text;
        EXPECT_EQ(Notes(r), c.notes) << c.text;
    }
}

TEST(ChordPads, ParseReportsEachProblem)
{
    struct Case { std::string text; const char* message; };
    // The first two texts are 161 bytes long and fail on length before their content matters. The
    // range is checked on the finished number: Cb-1 would be -1 and G#9 would be 128. Repeats are
    // found by pitch, not spelling, as C#3 and Db3 are both 49.
    const std::vector<Case> cases = {
        {std::string(161, ' '), "Use up to eight notes, each with an octave."},
        {"C3 " + std::string(158, ' '), "Use up to eight notes, each with an octave."},
        {"", "Enter at least one note."},
        {" \t\r\n\v\f", "Enter at least one note."},
        {"C0 C1 C2 C3 C4 C5 C6 C7 C8", "A pad holds at most eight notes."},
        {"H3", "Expected a note such as C3, F#3 or Eb4."},
        {"C3 , , E3", "Expected a note such as C3, F#3 or Eb4."},
        {"C3 #3", "Expected a note such as C3, F#3 or Eb4."},
        {"C", "Every note needs an octave: C3 G3 Eb4."},
        {"C3 G", "Every note needs an octave: C3 G3 Eb4."},
        {"C# 3", "Every note needs an octave: C3 G3 Eb4."},
        {"C10", "Notes must be between C-1 and G9."},
        {"Cb-1", "Notes must be between C-1 and G9."},
        {"G#9", "Notes must be between C-1 and G9."},
        {"B#9", "Notes must be between C-1 and G9."},
        {"C3 C3", "The same pitch appears twice."},
        {"C#3 Db3", "The same pitch appears twice."},
        {"C3E3", "Separate notes with spaces, commas or dashes."},
        {"C3;E3", "Separate notes with spaces, commas or dashes."},
        {"C3, ", "Enter a note after the separator."},
        {"C3 -", "Enter a note after the separator."},
    };
    for (const Case& c : cases) {
        const ChordParseResult r = ParseChordNotes(c.text);
        EXPECT_EQ(r.message, c.message) << '"' << c.text << '"';
        EXPECT_EQ(r.count, 0) << c.text;
        // A failed parse must not leak the notes read before the problem, such as the first C3 of
        // "C3 C3".
        for (std::uint8_t n : r.notes)
            EXPECT_EQ(n, 0) << c.text;
    }
    EXPECT_EQ(ParseChordNotes(std::string(160, ' ')).message, "Enter at least one note.") << "160 bytes are read";
}

TEST(ChordPads, NotesTextParsesBackToTheSameNotes)
{
    // A fixed seed, and the remainder instead of a distribution, give the same chords on any
    // standard library.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        KeyboardChord chord;
        chord.count = static_cast<std::uint8_t>(1 + rng() % 8);
        std::vector<int> used;
        for (int i = 0; i < chord.count; ++i) {
            int note;
            // Draws again until the note is new, because the parser refuses a repeated pitch. The
            // notes stay in the order drawn, which both directions have to keep.
            do
                note = static_cast<int>(rng() % 128);
            while (std::find(used.begin(), used.end(), note) != used.end());
            used.push_back(note);
            chord.notes[i] = static_cast<std::uint8_t>(note);
        }
        const std::string text = ChordNotesText(chord);
        const ChordParseResult r = ParseChordNotes(text);
        ASSERT_EQ(r.message, "") << text;
        ASSERT_EQ(Notes(r), used) << text;
    }
}

TEST(ChordPads, SanitiseKeyboard)
{
    ChordKeyboard k;
    k.enabled = true;
    // Fills the label to its last byte, leaving no terminator. Cleaning has to put one there,
    // which cuts the text to 31 characters.
    std::memset(k.labels[2], 'x', kChordLabelBytes);
    // Holds an out-of-range 200, a second 60 and a count beyond the eight slots. Six distinct
    // notes must remain, moved up in their order, with the freed slots set to zero.
    k.chords[0] = KeyboardChord{{60, 200, 127, 60, 61, 62, 63, 64}, 12};
    // The notes within the count are fine; the nines behind it must be cleared.
    k.chords[1] = KeyboardChord{{50, 51, 52, 9, 9, 9, 9, 9}, 3};
    k.chords[2] = KeyboardChord{{5, 5, 5, 5, 5, 5, 5, 5}, 0};
    SanitizeChordKeyboard(k);
    EXPECT_TRUE(k.enabled);
    EXPECT_EQ(k.labels[2][kChordLabelBytes - 1], '\0');
    EXPECT_EQ(std::strlen(k.labels[2]), 31u);
    const KeyboardChord expected0{{60, 127, 61, 62, 63, 64, 0, 0}, 6};
    EXPECT_EQ(std::vector<int>(k.chords[0].notes, k.chords[0].notes + 8),
              std::vector<int>(expected0.notes, expected0.notes + 8));
    EXPECT_EQ(k.chords[0].count, 6);
    EXPECT_EQ(std::vector<int>(k.chords[1].notes, k.chords[1].notes + 8), (std::vector<int>{50, 51, 52, 0, 0, 0, 0, 0}));
    EXPECT_EQ(k.chords[2].count, 0);
    EXPECT_EQ(std::vector<int>(k.chords[2].notes, k.chords[2].notes + 8), std::vector<int>(8, 0));
}

TEST(ChordPadState, PressAndReleaseWithoutLatch)
{
    ChordPadState s;
    s.Press(2);
    s.Press(5);
    EXPECT_EQ(s.active_pad, 5);
    s.Release(5);
    EXPECT_EQ(s.active_pad, 2) << "falls back to the previous held pad";
    s.Release(2);
    EXPECT_EQ(s.active_pad, -1);

    s.Press(1);
    s.Press(1); // already held: no new stamp
    s.Press(4);
    s.Press(8);
    s.Press(-1);
    s.Release(9);
    // Pads 2, 5, 1 and 4 took a stamp. The repeated press of 1 did not, nor did 8 and -1, which
    // lie outside the pads.
    EXPECT_EQ(s.counter, 4u);
    EXPECT_EQ(s.active_pad, 4);
    s.ReleaseAll();
    EXPECT_EQ(s.active_pad, -1);
    EXPECT_FALSE(s.held[1] || s.held[4]);
}

TEST(ChordPadState, LatchKeepsTheChordUntilPressedAgain)
{
    ChordPadState s;
    s.SetLatch(true);
    s.Press(3);
    s.Release(3);
    EXPECT_EQ(s.active_pad, 3);
    s.Press(3);
    EXPECT_EQ(s.active_pad, -1) << "a second press stops the sounding pad";
    s.Release(3);
    s.Press(6);
    // With the latch on, letting go of everything leaves the last chord sounding.
    s.ReleaseAll();
    EXPECT_EQ(s.active_pad, 6);

    s.Press(1);
    // Pad 6 was released long ago and pad 1 is still down, so 1 is the only candidate.
    s.SetLatch(false); // turning the latch off recomputes from the held pads
    EXPECT_EQ(s.active_pad, 1);
    s.Release(1);
    EXPECT_EQ(s.active_pad, -1);

    s.SetLatch(true);
    s.Press(0);
    const std::uint64_t counter = s.counter;
    s.Reset();
    EXPECT_EQ(s.active_pad, -1);
    EXPECT_FALSE(s.held[0]);
    EXPECT_TRUE(s.latch);
    // Reset clears the held pads and the active one but keeps the latch, the counter and the
    // stamps. Later presses therefore still get stamps newer than the old ones.
    EXPECT_EQ(s.counter, counter);
    EXPECT_EQ(s.press_stamp[0], counter);
}

TEST(ChordPadState, RecomputeTakesTheNewestHeldPad)
{
    ChordPadState s;
    // The fields are set by hand because equal stamps do not come from presses, which raise the
    // counter each time.
    s.held[2] = s.held[6] = true;
    s.press_stamp[2] = 9;
    s.press_stamp[6] = 9; // equal stamps: the later pad
    s.RecomputeActive();
    EXPECT_EQ(s.active_pad, 6);
    // Now 10 against 9, so the stamp outweighs the pad's position.
    s.press_stamp[2] = 10;
    s.RecomputeActive();
    EXPECT_EQ(s.active_pad, 2);
}
