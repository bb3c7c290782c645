/*
 * Checks the table of chord progressions and the keyboards built from it. The first tests pin the
 * order and text of the table, whose entries are addressed by index; the next ones follow
 * BuildChordProgression through key, register, voicing, inversion, slash bass and smoothing,
 * comparing exact notes and labels. Keyboards that should agree are compared as whole blocks of
 * bytes. The last test lets several threads reach the table at once and expects them all to see
 * the same object.
 */
#include "ui/sequence/harmony/ChordNaming.h"
#include "ui/sequence/harmony/ChordNotes.h"
#include "ui/sequence/harmony/ChordProgressions.h"
#include "ui/sequence/harmony/ChordTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using namespace kestrune::desktop::harmony;
using kestrune::dsp::ChordKeyboard;
using Ints = std::vector<int>;

namespace {
// Writes a progression as chord symbols separated by spaces. Roots are stored as semitones above
// the key, so passing them on unchanged spells the progression in C; the -1 leaves out a slash
// bass.
std::string ChordsInC(const ChordProgression& progression)
{
    std::string text;
    for (const ProgressionChord& chord : progression.chords) {
        if (!text.empty())
            text += ' ';
        text += ChordName(chord.root, chord.chordType, -1);
    }
    return text;
}

// Compares all bytes, including note slots past a chord's count and the tail of each label, so two
// builds agree only if the unused parts match as well.
bool SameKeyboard(const ChordKeyboard& a, const ChordKeyboard& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// No inversion and no slash bass. Below, {1, -1, 0} asks for the first inversion and {0, 7, 0} for
// G in the bass.
constexpr VoicingOptions kAsVoiced{0, -1, 0};
} // namespace

TEST(ChordProgressions, CollectionsInOrder)
{
    const std::vector<ChordProgression>& table = ChordProgressions();
    // Must stop the test on failure, because the loops below index the table by these sizes.
    ASSERT_EQ(table.size(), 54u);
    // The sizes add up to 54. Running totals give each collection's first index, so Jazz starts at
    // 8 + 8 + 6 = 22; an entry inserted in the middle shifts all that follow.
    const std::pair<std::string, std::size_t> collections[] = {
        {"Original collection", 8}, {"Familiar & pop", 8},      {"Soul & R&B", 6},
        {"Jazz", 8},                {"Modal", 6},               {"Cinematic", 6},
        {"Ambient & suspended", 4}, {"Blues & gospel", 2},      {"Songwriter turns", 6},
    };
    std::size_t index = 0;
    for (const auto& [name, size] : collections)
        for (std::size_t i = 0; i < size; ++i, ++index)
            EXPECT_EQ(table[index].collection, name) << index;
    EXPECT_EQ(index, table.size());

    for (const ChordProgression& progression : table) {
        EXPECT_FALSE(progression.name.empty());
        EXPECT_FALSE(progression.description.empty());
        for (const ProgressionChord& chord : progression.chords) {
            EXPECT_GE(chord.root, 0) << progression.name;
            EXPECT_LE(chord.root, 11) << progression.name;
            // A type beyond the known ones is the sign of a chord symbol that could not be read
            // when the table was built.
            EXPECT_LT(chord.chordType, static_cast<int>(kChordTypeCount)) << progression.name << ": a chord did not read";
        }
    }
}

TEST(ChordProgressions, NamedEntries)
{
    struct Case { std::size_t index; std::string name, chordsInC, description; };
    const Case cases[] = {
        {0, "Major ii-V-I", "Dm9 G13 Cmaj9 Am9 Dm9 G9 Cmaj9 C6", "Guide-tone movement through a major cadence."},
        {14, "Power motion", "C5 Bb5 F5 C5 Eb5 Ab5 F5 G5",
         "Root-and-fifth shapes move through a strong rock sequence without major or minor thirds."},
        {23, "Minor turnaround", "Cm(maj7) Am7b5 Dm7b5 G7b9 Cm6 Fm9 Dm7b5 G7alt",
         "A minor-major tonic and half-diminished vi lead through ii-V to minor sixth."},
        {25, "Tritone return", "Dm9 Db13 Cmaj9 A7b9 Dm11 Db7#11 C6/9 G7alt",
         "ii-bII-I replaces the usual V, with a secondary VI and altered final V."},
        {45, "Minor air", "Cm(add9) Abmaj9 Fm11 Bb9sus4 Ebmaj9 Dbmaj7 G7sus4 Cm6/9",
         "A soft minor opening travels through related major colours and a borrowed bII before returning."},
        {53, "Ballad climb", "Cmaj7 Em7 Fmaj9 Fm6 Am9 Dm9 G13 Cmaj9",
         "I-iii-IV-iv climbs into a vi-ii-V-I close with a brief minor-plagal colour."},
    };
    const std::vector<ChordProgression>& table = ChordProgressions();
    for (const Case& c : cases) {
        EXPECT_EQ(table[c.index].name, c.name);
        EXPECT_EQ(ChordsInC(table[c.index]), c.chordsInC);
        EXPECT_EQ(table[c.index].description, c.description);
    }
    // The G13 of the first entry as numbers: root 7 is G counted from C, whatever key is chosen
    // later.
    EXPECT_EQ(table[0].chords[1].root, 7);
    EXPECT_EQ(table[0].chords[1].chordType, 17);
    EXPECT_EQ(table[14].chords[0].chordType, 18);
}

TEST(BuildChordProgression, MajorIiVIClose)
{
    struct Pad { int pad; Ints plain, smooth; std::string label; };
    // With smoothing, Close keeps its bass and tries the inversions of its upper voices.
    const Pad pads[] = {
        {0, {50, 52, 53, 57, 60}, {50, 52, 53, 57, 60}, "Dm9"},
        {1, {55, 57, 59, 64, 65}, {55, 57, 59, 64, 65}, "G13"},
        {2, {48, 50, 52, 55, 59}, {48, 55, 59, 62, 64}, "Cmaj9"},
        {7, {48, 52, 55, 57}, {48, 55, 57, 64}, "C6"},
    };
    // Cmaj9 shows the difference. Plain, it is 48 50 52 55 59; smoothed, 48 stays and the upper
    // voices are inverted twice, 50 to 62 and 52 to 64, giving 48 55 59 62 64. The label is the
    // same either way.
    for (const bool smoothing : {false, true}) {
        const ChordKeyboard keyboard = BuildChordProgression(0, 0, kVoicingClose, smoothing, kAsVoiced, 48);
        EXPECT_TRUE(keyboard.enabled);
        for (const Pad& p : pads) {
            EXPECT_EQ(KeyboardChordNotes(keyboard.chords[p.pad]), smoothing ? p.smooth : p.plain) << p.pad;
            EXPECT_EQ(std::string(keyboard.labels[p.pad]), p.label) << p.pad;
        }
    }
}

TEST(BuildChordProgression, IndexKeyAndRegisterAreBroughtIntoRange)
{
    struct Case { unsigned index; int key; int registerNote; unsigned sameIndex; int sameKey; int sameRegister; };
    // Each row pairs an argument out of range with the one it must behave like. Keys wrap by
    // octaves, so -25 + 36 gives 11. The register stops at 116 because the highest root, 11 above
    // it, is then 127, the last MIDI note.
    const Case cases[] = {
        {1000, 0, 48, 53, 0, 48},  {54, 3, 48, 53, 3, 48},   // past the end: the last entry
        {0, -1, 48, 0, 11, 48},    {0, 14, 48, 0, 2, 48},    {0, -25, 48, 0, 11, 48}, // only the pitch class
        {38, 11, 200, 38, 11, 116}, {5, 4, -5, 5, 4, 0},     // register clamped to 0..116
    };
    for (const Case& c : cases)
        for (const bool smooth : {false, true})
            EXPECT_TRUE(SameKeyboard(BuildChordProgression(c.index, c.key, kVoicingDrop2, smooth, kAsVoiced, c.registerNote),
                                     BuildChordProgression(c.sameIndex, c.sameKey, kVoicingDrop2, smooth, kAsVoiced,
                                                           c.sameRegister)))
                << c.index << " " << c.key << " " << c.registerNote;

    // Index 1000 becomes 53, which opens with Cmaj7, and key -1 becomes B, so the root lands on 48
    // + 11 = 59.
    const ChordKeyboard inB = BuildChordProgression(1000, -1, kVoicingClose, false, kAsVoiced, 48);
    EXPECT_EQ(std::string(inB.labels[0]), "Bmaj7");
    EXPECT_EQ(KeyboardChordNotes(inB.chords[0]), (Ints{59, 63, 66, 70}));
    const ChordKeyboard inD = BuildChordProgression(0, 14, kVoicingClose, false, kAsVoiced, 48);
    EXPECT_EQ(std::string(inD.labels[0]), "Em9");
    // The highest root, B above the top register, is 127; the chord is fitted down by octaves.
    const ChordKeyboard top = BuildChordProgression(38, 11, kVoicingClose, false, kAsVoiced, 200);
    EXPECT_EQ(std::string(top.labels[0]), "Bmaj9");
    // With the root at 127 the major seventh would be 138. One octave down it is 126 and the root
    // 115, and the shape of the chord is kept.
    EXPECT_EQ(KeyboardChordNotes(top.chords[0]), (Ints{115, 117, 119, 122, 126}));
}

TEST(BuildChordProgression, InversionAndSlashBassNameTheLowestNote)
{
    // The first inversion lifts the lowest note 50 to 62, which leaves E at 52 as the bass, and
    // the label names it.
    const ChordKeyboard inverted = BuildChordProgression(0, 0, kVoicingClose, false, {1, -1, 0}, 48);
    EXPECT_EQ(KeyboardChordNotes(inverted.chords[0]), (Ints{52, 53, 57, 60, 62}));
    EXPECT_EQ(std::string(inverted.labels[0]), "Dm9/E");

    const ChordKeyboard overG = BuildChordProgression(0, 0, kVoicingClose, true, {0, 7, 0}, 48);
    EXPECT_EQ(std::string(overG.labels[0]), "Dm9/G");
    EXPECT_EQ(std::string(overG.labels[1]), "G13"); // the bass equals the root
    // The first note is the lowest, as chords are held in ascending order, and 7 is the pitch
    // class of G.
    for (const auto& chord : overG.chords)
        EXPECT_EQ(chord.notes[0] % 12, 7); // smoothing keeps the slash bass at the bottom
}

TEST(BuildChordProgression, SmoothingNeverMovesThePadOneOrKeepsShapeForOtherStyles)
{
    for (unsigned index = 0; index < 54; ++index)
        for (unsigned style = 0; style < kVoicingStyleCount; ++style) {
            // The two builds differ in the smoothing flag alone. Pad one has no chord before it to
            // move towards, so it must be identical, and labels must not change because smoothing
            // is not named as an inversion.
            const ChordKeyboard plain = BuildChordProgression(index, 5, style, false, kAsVoiced, 48);
            const ChordKeyboard smooth = BuildChordProgression(index, 5, style, true, kAsVoiced, 48);
            ASSERT_EQ(std::memcmp(&plain.chords[0], &smooth.chords[0], sizeof plain.chords[0]), 0) << index << " " << style;
            ASSERT_EQ(std::memcmp(plain.labels, smooth.labels, sizeof plain.labels), 0);
            // Close and Shell appear in both groups: their upper voices are inverted over a fixed
            // bass. GuideTones tries inversions without that promise.
            const bool triesInversions = style == kVoicingClose || style == kVoicingShell || style == kVoicingGuideTones;
            const unsigned keepsBass[] = {kVoicingClose, kVoicingShell,      kVoicingOpen,
                                          kVoicingSpread, kVoicingOctaveBass, kVoicingStacked};
            const bool bassStays = std::find(std::begin(keepsBass), std::end(keepsBass), style) != std::end(keepsBass);
            for (int pad = 0; pad < 8; ++pad) {
                const Ints a = KeyboardChordNotes(plain.chords[pad]);
                const Ints b = KeyboardChordNotes(smooth.chords[pad]);
                ASSERT_FALSE(b.empty());
                // Must hold before the loop below, which reads both lists with one index.
                ASSERT_EQ(a.size(), b.size());
                if (bassStays) {
                    ASSERT_EQ(a.front(), b.front()) << "the bass moved: " << index << " " << style << " pad " << pad;
                }
                // An inversion changes which pitch class sits at each position, as when 50 gives
                // way to 55 in the Cmaj9 above, so the comparison by position does not apply to
                // these styles.
                if (triesInversions)
                    continue;
                // Only octave moves: every pitch class keeps its place in the voicing.
                for (std::size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i] % 12, b[i] % 12) << index << " " << style << " pad " << pad;
            }
        }
}

TEST(BuildChordProgression, UnknownStyleGivesLabelledEmptyPads)
{
    // Labels come from the progression and not from the voicing, so they are filled in even when
    // the style yields no notes. Smoothing is on to show that it copes with empty chords.
    const ChordKeyboard keyboard = BuildChordProgression(0, 0, 14, true, kAsVoiced, 48);
    EXPECT_TRUE(keyboard.enabled);
    const char* names[] = {"Dm9", "G13", "Cmaj9", "Am9", "Dm9", "G9", "Cmaj9", "C6"};
    for (int pad = 0; pad < 8; ++pad) {
        EXPECT_EQ(keyboard.chords[pad].count, 0);
        EXPECT_EQ(std::string(keyboard.labels[pad]), names[pad]);
    }
}

// Run as its own process by CTest, so this really is the first use of the table.
TEST(ChordProgressions, ConcurrentFirstUseBuildsOneTable)
{
    constexpr int kThreads = 8;
    // The gate holds the threads until all eight have reported ready, so that their first calls
    // overlap as closely as possible.
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    const std::vector<ChordProgression>* seen[kThreads] = {};
    // Each thread writes just its own slot here and in seen, so no lock is needed, and the slots
    // are read after the joins.
    ChordKeyboard built[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            // Even threads reach the table through the builder and odd ones directly, so both ways
            // in compete for the first use.
            if (t % 2 == 0)
                built[t] = BuildChordProgression(0, 0, kVoicingClose, true, kAsVoiced, 48);
            seen[t] = &ChordProgressions();
        });
    while (ready.load() < kThreads)
        std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        // Equal addresses, not merely equal contents, show that one table was built and shared.
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(seen[t]->size(), 54u);
        if (t % 2 == 0) {
            EXPECT_TRUE(SameKeyboard(built[t], built[0]));
        }
    }
    EXPECT_EQ(std::string(built[0].labels[2]), "Cmaj9");
}
