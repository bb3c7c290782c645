#include "ui/sequence/harmony/ChordNotes.h"
#include "ui/sequence/harmony/ChordVoicing.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrune::desktop::harmony;
using kestrune::dsp::KeyboardChord;
using Ints = std::vector<int>;

namespace {
Ints Voice(unsigned root, unsigned type, unsigned style, VoicingOptions options = {})
{
    return KeyboardChordNotes(VoiceChord(root, type, style, options));
}

bool IsEmptyChord(const KeyboardChord& chord)
{
    return chord.count == 0 && std::all_of(std::begin(chord.notes), std::end(chord.notes), [](auto n) { return n == 0; });
}
} // namespace

TEST(VoiceChord, EveryStyleOfCmaj7)
{
    struct Case { unsigned style; Ints notes; };
    const Case cases[] = {
        {kVoicingClose, {60, 64, 67, 71}},         {kVoicingShell, {60, 64, 71}},
        {kVoicingOpen, {48, 64, 67, 71}},          {kVoicingDrop2, {55, 60, 64, 71}},
        {kVoicingRootlessA, {64, 67, 71}},         {kVoicingDrop3, {52, 60, 67, 71}},
        {kVoicingDrop24, {48, 55, 64, 71}},        {kVoicingSpread, {60, 67, 76, 83}},
        {kVoicingOctaveBass, {48, 60, 64, 67, 71}}, {kVoicingRootlessB, {71, 76, 79}},
        {kVoicingGuideTones, {64, 71}},            {kVoicingWideRootless, {64, 71, 79}},
        {kVoicingUpperStructure, {64, 67, 71}},    {kVoicingStacked, {60, 64, 67, 71}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Voice(60, 2, c.style), c.notes) << "style " << c.style;
}

TEST(VoiceChord, AuthoredOctavesAndFolding)
{
    EXPECT_EQ(Voice(60, 17, kVoicingStacked), (Ints{60, 64, 70, 74, 81}));
    EXPECT_EQ(Voice(60, 17, kVoicingOpen), (Ints{48, 64, 70, 74, 81})); // no fifth to drop
    EXPECT_EQ(Voice(60, 17, kVoicingClose), (Ints{60, 62, 64, 69, 70}));
    // Cmaj9 Open from C3: C2 E3 B3 D4 (the fifth goes in a five-tone chord).
    EXPECT_EQ(Voice(48, 5, kVoicingOpen), (Ints{36, 52, 59, 62}));
    // Upper structure drops the fifth once four tones remain.
    EXPECT_EQ(Voice(60, 6, kVoicingUpperStructure), (Ints{63, 70, 74}));
    for (const unsigned style : {kVoicingRootlessA, kVoicingRootlessB, kVoicingWideRootless, kVoicingUpperStructure})
        EXPECT_EQ(Voice(60, 18, style), Ints{67}) << "rootless power chord keeps only its fifth, style " << style;
}

TEST(VoiceChord, Inversions)
{
    EXPECT_EQ(Voice(60, 2, kVoicingClose, {1, -1, 0}), (Ints{64, 67, 71, 72}));
    EXPECT_EQ(Voice(60, 2, kVoicingClose, {5, -1, 0}), (Ints{71, 72, 76, 79})); // cut to 3
    EXPECT_EQ(Voice(60, 2, kVoicingClose, {-2, -1, 0}), Voice(60, 2, kVoicingClose));
    // The copy lands strictly above the top: an octave above it when the span is whole octaves.
    EXPECT_EQ(Voice(60, 2, kVoicingOctaveBass, {1, -1, 0}), (Ints{60, 64, 67, 71, 72}));
    EXPECT_EQ(Voice(60, 18, kVoicingOctaveBass, {2, -1, 0}), (Ints{67, 72, 84}));
}

TEST(VoiceChord, SlashBass)
{
    EXPECT_EQ(Voice(60, 0, kVoicingClose, {0, 4, 0}), (Ints{52, 60, 64, 67}));
    EXPECT_EQ(Voice(60, 0, kVoicingClose, {0, 16, 0}), (Ints{52, 60, 64, 67})); // taken modulo 12
    EXPECT_EQ(Voice(60, 2, kVoicingDrop2, {0, 7, 0}), (Ints{55, 60, 64, 71}));  // already the lowest
    // Eight notes: the highest doubled pitch class (C4 over C3) gives way to the bass.
    EXPECT_EQ(Voice(60, 39, kVoicingOctaveBass), (Ints{48, 60, 62, 63, 65, 67, 69, 70}));
    EXPECT_EQ(Voice(60, 39, kVoicingOctaveBass, {0, 4, 0}), (Ints{40, 48, 62, 63, 65, 67, 69, 70}));
}

TEST(VoiceChord, RegisterIsFittedByWholeOctaves)
{
    EXPECT_EQ(Voice(0, 2, kVoicingDrop2), (Ints{7, 12, 16, 23}));
    EXPECT_EQ(Voice(127, 2, kVoicingClose), (Ints{115, 119, 122, 126}));
    EXPECT_EQ(Voice(0, 63, kVoicingSpread, {0, 11, 0}).front(), 11); // bass below 0 lifted with the chord
}

TEST(VoiceChord, VoiceCount)
{
    EXPECT_EQ(Voice(60, 39, kVoicingClose), (Ints{60, 62, 63, 65, 67, 69, 70}));
    // Fifth, thirteenth, eleventh and ninth go first.
    EXPECT_EQ(Voice(60, 39, kVoicingClose, {0, -1, 3}), (Ints{60, 63, 70}));
    EXPECT_EQ(Voice(60, 0, kVoicingClose, {0, -1, 5}), (Ints{60, 64, 67, 72, 76}));
    // Equally important altered tones: the higher octave goes first (C7alt Spread 60 63 66 70 73 76 80).
    EXPECT_EQ(Voice(60, 56, kVoicingSpread, {0, -1, 5}), (Ints{60, 63, 66, 70, 76}));
    EXPECT_EQ(Voice(60, 0, kVoicingClose, {0, -1, 1}), (Ints{60, 64}));
    EXPECT_EQ(Voice(60, 0, kVoicingClose, {0, -1, 20}).size(), 8u);

    // Equally important tones in one octave (a minor and a major seventh): the first goes.
    EXPECT_EQ(KeyboardChordNotes(FitVoiceCount(ToKeyboardChord({60, 64, 70, 71}), 3, 60, 0)), (Ints{60, 64, 71}));
    // A doubled pitch class goes before any tone; doublings fall back below when above is full.
    EXPECT_EQ(KeyboardChordNotes(FitVoiceCount(ToKeyboardChord({48, 60, 64, 67}), 3, 48, 0)), (Ints{48, 64, 67}));
    EXPECT_EQ(KeyboardChordNotes(FitVoiceCount(ToKeyboardChord({120, 124, 127}), 5, 120, 0)),
              (Ints{108, 112, 120, 124, 127}));
    const KeyboardChord typed = ToKeyboardChord({60, 64, 67});
    EXPECT_EQ(KeyboardChordNotes(FitVoiceCount(typed, 0, 60, 0)), KeyboardChordNotes(typed));
    EXPECT_TRUE(IsEmptyChord(FitVoiceCount(KeyboardChord{}, 4, 60, 0)));
}

TEST(VoiceChord, RejectsOutOfRangeInput)
{
    EXPECT_TRUE(IsEmptyChord(VoiceChord(128, 0, 0, {})));
    EXPECT_TRUE(IsEmptyChord(VoiceChord(60, 64, 0, {})));
    EXPECT_TRUE(IsEmptyChord(VoiceChord(60, 0, 14, {})));
}

TEST(VoiceChord, EveryVoicingIsAscendingDistinctAndInRange)
{
    const VoicingOptions optionSets[] = {{0, -1, 0}, {2, -1, 0}, {1, 3, 0}, {0, 9, 6}, {7, 11, 2}};
    for (const unsigned root : {0u, 5u, 30u, 60u, 101u, 127u})
        for (unsigned type = 0; type < 64; ++type)
            for (unsigned style = 0; style < kVoicingStyleCount; ++style)
                for (const VoicingOptions& options : optionSets) {
                    const KeyboardChord chord = VoiceChord(root, type, style, options);
                    ASSERT_LE(chord.count, 8);
                    ASSERT_GT(chord.count, 0) << root << " " << type << " " << style;
                    for (int i = chord.count; i < 8; ++i)
                        ASSERT_EQ(chord.notes[i], 0);
                    for (int i = 0; i < chord.count; ++i) {
                        ASSERT_LE(chord.notes[i], 127);
                        if (i > 0) {
                            ASSERT_LT(chord.notes[i - 1], chord.notes[i]);
                        }
                    }
                    if (options.voices > 0) {
                        ASSERT_EQ(chord.count, std::clamp(options.voices, 2, 8));
                    }
                }
}
