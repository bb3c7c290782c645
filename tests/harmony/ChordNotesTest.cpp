/*
 * Checks the note arithmetic on keyboard chords: building one from a list, inverting, transposing
 * and addressing a pad. The operations that can fail return false and leave the chord as it was,
 * and chords with an impossible count are fed in to show that it is not trusted as an array
 * length.
 */
#include "ui/sequence/harmony/ChordNotes.h"

#include <gtest/gtest.h>

#include <climits>

using namespace kestrune::desktop::harmony;
using kestrune::dsp::ChordKeyboard;
using kestrune::dsp::KeyboardChord;
using Ints = std::vector<int>;

TEST(ChordNotes, ToKeyboardChordSortsDedupesAndLimits)
{
    EXPECT_EQ(KeyboardChordNotes(ToKeyboardChord({67, 60, 64, 60, -3, 130})), (Ints{60, 64, 67}));
    // Sorting comes before the cut to eight, so the lowest notes survive and not the first ones
    // given.
    const KeyboardChord many = ToKeyboardChord({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_EQ(KeyboardChordNotes(many), (Ints{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ToKeyboardChord({}).count, 0);
    // Reading limits the count of 200 to the eight notes the array holds.
    const KeyboardChord damaged{{1, 2, 3, 4, 5, 6, 7, 8}, 200};
    EXPECT_EQ(KeyboardChordNotes(damaged).size(), 8u);
}

TEST(ChordNotes, InvertChord)
{
    struct Case { Ints notes; int direction; bool ok; Ints result; };
    // Upwards, the lowest note climbs by octaves until it is strictly above the top: 60 under 79
    // passes 72 and lands on 84. Downwards, the top note drops below the lowest, 67 to 55. A
    // result outside 0 to 127 refuses the move.
    const Case cases[] = {
        {{60, 64, 67}, 1, true, {64, 67, 72}},
        {{60, 64, 67}, -1, true, {55, 60, 64}},
        {{60, 64, 79}, 1, true, {64, 79, 84}},    // over a wide span: just above the top
        {{60, 72}, 1, true, {72, 84}},            // a whole octave: an octave above the top
        {{60, 64, 67}, 5, true, {64, 67, 72}},    // only the sign counts
        {{120, 124, 127}, 1, false, {120, 124, 127}},
        {{0, 4, 7}, -1, false, {0, 4, 7}},
        {{60, 64, 67}, 0, false, {60, 64, 67}},
        {{}, 1, false, {}},
    };
    for (const Case& c : cases) {
        KeyboardChord chord = ToKeyboardChord(c.notes);
        EXPECT_EQ(InvertChord(chord, c.direction), c.ok);
        EXPECT_EQ(KeyboardChordNotes(chord), c.result);
    }
    KeyboardChord typed{{67, 60, 64}, 3}; // worked on in ascending order
    EXPECT_TRUE(InvertChord(typed, 1));
    EXPECT_EQ(KeyboardChordNotes(typed), (Ints{64, 67, 72}));
    // Where reading limits a bad count, changing the chord is refused and the count stays as it
    // was.
    KeyboardChord damaged{{60, 64, 67}, 9};
    EXPECT_FALSE(InvertChord(damaged, 1));
    EXPECT_EQ(damaged.count, 9);
}

TEST(ChordNotes, TransposeChord)
{
    struct Case { Ints notes; int semitones; bool ok; Ints result; };
    // All or nothing: 11 - 12 is below zero, so 16 and 19 do not move either. 60 + INT_MAX does
    // not fit in an int, so an extreme interval must be refused without relying on that sum.
    const Case cases[] = {
        {{60, 64, 67}, 5, true, {65, 69, 72}},
        {{12, 16, 19}, -12, true, {0, 4, 7}},
        {{11, 16, 19}, -12, false, {11, 16, 19}},
        {{120, 124, 127}, 1, false, {120, 124, 127}},
        {{60}, INT_MAX, false, {60}},
        {{60}, INT_MIN, false, {60}},
    };
    for (const Case& c : cases) {
        KeyboardChord chord = ToKeyboardChord(c.notes);
        EXPECT_EQ(TransposeChord(chord, c.semitones), c.ok);
        EXPECT_EQ(KeyboardChordNotes(chord), c.result);
    }
    KeyboardChord damaged{{60, 64, 67}, 9};
    EXPECT_FALSE(TransposeChord(damaged, 1));
}

TEST(ChordNotes, KeyboardChordAtAddressesThePad)
{
    ChordKeyboard keyboard;
    // The result is a reference into the array, so assigning to it writes the pad.
    KeyboardChordAt(keyboard.chords, 3) = ToKeyboardChord({61});
    EXPECT_EQ(keyboard.chords[3].notes[0], 61);
    EXPECT_EQ(&KeyboardChordAt(keyboard.chords, 7), &keyboard.chords[7]);
    EXPECT_EQ(&KeyboardChordAt(keyboard.chords, 99), &keyboard.chords[7]); // never past the array
    const ChordKeyboard& view = keyboard;
    EXPECT_EQ(&KeyboardChordAt(view.chords, 0), &keyboard.chords[0]);
}
