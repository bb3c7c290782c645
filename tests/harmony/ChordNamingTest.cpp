/*
 * Checks chord names in both directions, from numbers to text with ChordName and back with
 * ParseNoteName and ParseChordSymbol, and the storing of a label in a pad's fixed buffer. Tables
 * pin the spelling and the refusals, and a sweep over roots, types and basses then shows that the
 * two directions agree.
 */
#include "ui/sequence/harmony/ChordNaming.h"
#include "ui/sequence/harmony/ChordTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kestrune::desktop::harmony;
using kestrune::dsp::ChordKeyboard;

TEST(ChordName, RootSuffixAndSlashBass)
{
    struct Case { int root, type, bass; std::string name; };
    // Root and bass are folded to a pitch class, so root 14 is D and bass 16 is E. A negative root
    // wraps (-1 is B), but a negative bass means no slash: -5 adds nothing to Dm(maj7). A bass
    // equal to the root is left out as well, and a type outside the table gives an empty name.
    const Case cases[] = {
        {0, 3, 10, "Cm7/Bb"}, {3, 1, -1, "Ebm"},   {0, 0, 0, "C"},         {-1, 2, -1, "Bmaj7"},
        {14, 0, 16, "D/E"},   {6, 26, 6, "Gb6/9"}, {2, 13, -5, "Dm(maj7)"}, {10, 56, 23, "Bb7alt/B"},
        {0, 64, -1, ""},      {0, -1, 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChordName(c.root, c.type, c.bass), c.name) << c.root << " " << c.type << " " << c.bass;
}

TEST(ChordName, ParseNoteName)
{
    struct Case { std::string_view text; int pitchClass; };
    // An accidental may cross the octave: Cb wraps down to 11 and B# up to 0.
    const Case valid[] = {{"C", 0}, {"Cb", 11}, {"B#", 0}, {"F#", 6}, {"Bb", 10}, {"A", 9}, {"Gb", 6}};
    for (const Case& c : valid)
        EXPECT_EQ(ParseNoteName(c.text), c.pitchClass) << c.text;
    // The whole text must be one capital letter with at most one accidental; an octave digit or a
    // leading space is refused.
    for (const std::string_view text : {"", "c", "H", "Cx", "C##", "Db5", " C"})
        EXPECT_FALSE(ParseNoteName(text).has_value()) << text;
}

TEST(ChordName, ParseChordSymbol)
{
    struct Case { std::string_view text; int root, type, bass; };
    // A slash can belong to the suffix: C6/9 is type 26 without a bass, and only the second slash
    // of C6/9/D introduces one.
    const Case valid[] = {
        {"C", 0, 0, -1},       {"Cm7/Bb", 0, 3, 10}, {"C/E", 0, 0, 4},   {"F#7sus4", 6, 10, -1},
        {"Bbm7", 10, 3, -1},   {"C6/9", 0, 26, -1},  {"Cm6/9", 0, 27, -1}, {"A7alt", 9, 56, -1},
        {"Ebquartal/Bb", 3, 62, 10}, {"G5", 7, 18, -1}, {"Dbdim7", 1, 12, -1}, {"C6/9/D", 0, 26, 2},
    };
    for (const Case& c : valid) {
        const ChordSymbol symbol = ParseChordSymbol(c.text);
        EXPECT_TRUE(symbol.ok) << c.text;
        EXPECT_EQ(symbol.root, c.root) << c.text;
        EXPECT_EQ(symbol.chordType, c.type) << c.text;
        EXPECT_EQ(symbol.bass, c.bass) << c.text;
    }
    // A slash with no valid note after it fails the whole symbol; the part before it is not
    // accepted alone.
    for (const std::string_view text : {"", "cm", "Cxyz", "C/", "Cm7/", "Cm7/H", "Cm7/Bbb", "H7", "C m7"})
        EXPECT_FALSE(ParseChordSymbol(text).ok) << text;
}

TEST(ChordName, EveryNameReadsBack)
{
    for (int root = 0; root < 12; ++root)
        for (int type = 0; type < static_cast<int>(kChordTypeCount); ++type)
            for (int bass = -1; bass < 12; ++bass) {
                const std::string name = ChordName(root, type, bass);
                const ChordSymbol symbol = ParseChordSymbol(name);
                ASSERT_TRUE(symbol.ok) << name;
                EXPECT_EQ(symbol.root, root) << name;
                EXPECT_EQ(symbol.chordType, type) << name;
                // ChordName drops a bass equal to the root, so that case reads back as -1.
                EXPECT_EQ(symbol.bass, bass == root ? -1 : bass) << name;
            }
}

TEST(ChordPadLabel, CutAt31BytesOnACharacterBoundary)
{
    struct Case { std::string text; std::string stored; };
    const std::string ascii40(40, 'x');
    const Case cases[] = {
        {"Dm9", "Dm9"},
        {ascii40, std::string(31, 'x')},
        {std::string(31, 'x'), std::string(31, 'x')},
        {std::string(30, 'x') + "\xC3\xA9", std::string(30, 'x')},               // é would end at byte 32
        {std::string(29, 'x') + "\xE2\x82\xAC" + "y", std::string(29, 'x')},     // € over bytes 29..31
        {std::string(28, 'x') + "\xE2\x82\xAC" + "y", std::string(28, 'x') + "\xE2\x82\xAC"}, // € fits whole
        {"", ""},
    };
    for (const Case& c : cases) {
        ChordKeyboard keyboard;
        SetChordPadLabel(keyboard, 5, ascii40); // a longer label before must not survive
        SetChordPadLabel(keyboard, 5, c.text);
        EXPECT_EQ(std::string(keyboard.labels[5]), c.stored);
        // The tail must be zero too, since keyboards are compared byte by byte.
        for (std::size_t i = c.stored.size(); i < sizeof keyboard.labels[5]; ++i)
            ASSERT_EQ(keyboard.labels[5][i], '\0');
    }
    ChordKeyboard keyboard;
    // Pads run from 0 to 7, so 8 is the first index that must be ignored.
    const ChordKeyboard before = keyboard;
    SetChordPadLabel(keyboard, 8, "Dm9");
    SetChordPadLabel(keyboard, 1000, "Dm9");
    EXPECT_EQ(std::memcmp(&keyboard, &before, sizeof keyboard), 0);
}
