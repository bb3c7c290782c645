#include "ui/sequence/harmony/ChordNotes.h"
#include "ui/sequence/harmony/VoiceLeading.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop::harmony;
using kestrune::dsp::KeyboardChord;
using Ints = std::vector<int>;

namespace {
Ints Lead(const Ints& current, const Ints& previous, bool keepBass, bool singleCandidate)
{
    return KeyboardChordNotes(VoiceLead(ToKeyboardChord(current), ToKeyboardChord(previous), keepBass, singleCandidate));
}
} // namespace

TEST(VoiceLead, KeepsTheBassAndFindsTheNearestUpperInversion)
{
    // Cmaj9 after G13, both Close from the same register.
    const Ints cmaj9{48, 50, 52, 55, 59};
    const Ints g13{55, 57, 59, 64, 65};
    EXPECT_EQ(Lead(cmaj9, g13, true, false), (Ints{48, 55, 59, 62, 64}));
    // One candidate: the shape stays and only moves by octaves.
    EXPECT_EQ(Lead(cmaj9, g13, true, true), (Ints{48, 62, 64, 67, 71}));
}

TEST(VoiceLead, WithoutKeepBassTheWholeChordMoves)
{
    EXPECT_EQ(Lead({60, 64, 67}, {48, 52, 55}, false, true), (Ints{48, 52, 55}));
    // Never more than an octave below the chord's own lowest note, even when nearer.
    EXPECT_EQ(Lead({62, 69, 76}, {41, 45, 51}, false, true), (Ints{50, 57, 64}));
    // With the bass kept the same chord cannot go below its own bass.
    EXPECT_EQ(Lead({60, 64, 67}, {48, 52, 55}, true, true), (Ints{60, 64, 67}));
}

TEST(VoiceLead, UnchangedVoicingWinsTies)
{
    EXPECT_EQ(Lead({60, 64, 67}, {60, 64, 67}, false, false), (Ints{60, 64, 67}));
    EXPECT_EQ(Lead({55, 60, 64, 71}, {55, 60, 64, 71}, true, false), (Ints{55, 60, 64, 71}));
    // Cost 88 either way: the low-cluster penalty of 44 46 against the top voice's move to 63.
    EXPECT_EQ(Lead({40, 44, 46, 51}, {34, 48, 53, 57}, true, true), (Ints{40, 44, 46, 51}));
    // A rotation that ties an earlier candidate loses to it.
    EXPECT_EQ(Lead({24, 36, 37, 40, 44, 46}, {39, 43, 50}, true, false), (Ints{24, 44, 46, 48, 49, 52}));
}

TEST(VoiceLead, ChordsTooSmallOrDamagedPassUnchanged)
{
    KeyboardChord typed{{67, 60, 64}, 3}; // typed order is kept when nothing is led
    const KeyboardChord single = ToKeyboardChord({60});
    const KeyboardChord empty{};
    for (const KeyboardChord& previous : {single, empty}) {
        const KeyboardChord led = VoiceLead(typed, previous, false, false);
        EXPECT_EQ(KeyboardChordNotes(led), (Ints{67, 60, 64}));
    }
    KeyboardChord damaged{{60, 64, 67}, 9};
    EXPECT_EQ(VoiceLead(damaged, ToKeyboardChord({48, 52}), false, false).count, 9);
    EXPECT_EQ(VoiceLead(single, ToKeyboardChord({48, 52}), false, false).count, 1);
}

TEST(VoiceLead, CostTerms)
{
    // Motion against the voice at the same index (the last previous voice for extra voices).
    EXPECT_EQ(VoiceLeadCost({60, 64, 67, 70}, 0, {60, 64}, 70), 4 * (0 + 0 + 3 + 6));
    // Close low intervals are penalised, but not at the start index.
    EXPECT_EQ(VoiceLeadCost({40, 41, 60}, 0, {40, 41, 60}, 60), 20);
    EXPECT_EQ(VoiceLeadCost({40, 41, 60}, 1, {40, 41, 60}, 60), 0);
    EXPECT_EQ(VoiceLeadCost({50, 51, 60}, 0, {50, 51, 60}, 60), 0); // not low enough
    // Distance of the top voice from where the style put it.
    EXPECT_EQ(VoiceLeadCost({60, 64, 67}, 0, {60, 64, 67}, 72), 5);
    // No previous notes: only the shape terms remain.
    EXPECT_EQ(VoiceLeadCost({60, 64, 67}, 0, {}, 67), 0);
}
