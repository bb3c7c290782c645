// Every row of the FACTORY SOUNDS list as the browser and the sound menu show it.
#include "io/FactoryBank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using dsp::Architecture;

// Lies outside the positions the rows use, which are 0 and 1. Zero can't serve as the mark,
// because "Morphed-unreal" and "Stab" have a pair that rests at position 0.
constexpr float kNoMorph = -1.0f;

// The rows below are filled by position, so a new field has to go at the end or be added to each
// row at the same place. The pointers refer to string literals, which last for the whole program.
struct Row {
    const char* name;
    const char* collection;
    const char* description;
    Architecture architecture;
    // Compared as a whole vector, so the order of the tags and any repeated tag count as well as
    // the words.
    std::vector<std::string> tags;
    float morphPosition; // kNoMorph: the row has no morph pair
};

// Builds the table on the first call and hands out the same one afterwards, so a caller can hold
// the reference without copying it.
const std::vector<Row>& ExpectedRows()
{
    // The order is part of what is expected: 23 bank rows, 7 originals, 8 FM sounds, 5 ladder
    // basses, 4 evolving sounds and 4 atmospheres. A new sound needs its row at the exact place
    // where it appears in the list. The total of 51 also stands in the test below, in the
    // collection test of the bank, and in the range of the render test, so these change together.
    // Bank rows show the tags stored in their documents, which is why "VeskStub" is tagged
    // "originals" although its collection is KESTRUNE BANK.
    static const std::vector<Row> rows = {
        {"Morphed-unreal", "KESTRUNE BANK", "", Architecture::Hybrid, {}, 0.0f},
        {"EPIANO", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"FM_Beauty", "KESTRUNE BANK", "", Architecture::Fm, {"fm", "pluck"}, 1.0f},
        {"harsh", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"holymotion", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"keys", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"lush", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"Magic", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"MUTATION", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"pad_my_back", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"pad_my_heaven", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"PadFromHell", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"pluck_me_seq", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"pluckme", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"VeskStub", "KESTRUNE BANK", "", Architecture::Hybrid, {"originals", "hybrid"}, 1.0f},
        {"sawy_bass", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"signature_arp", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"signature_pad", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"SoManySaw", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"squares", "KESTRUNE BANK", "", Architecture::Hybrid, {}, kNoMorph},
        {"Stab", "KESTRUNE BANK", "", Architecture::Hybrid, {"modelling", "plucked", "four engines"}, 0.0f},
        {"unreal_2", "KESTRUNE BANK", "", Architecture::Hybrid, {}, 1.0f},
        {"unreal", "KESTRUNE BANK", "", Architecture::Hybrid, {}, 1.0f},

        {"BLACK GLASS", "ORIGINALS", "", Architecture::Hybrid, {"originals", "hybrid"}, kNoMorph},
        {"COPPER TEETH", "ORIGINALS", "", Architecture::Subtractive, {"originals", "subtractive"}, kNoMorph},
        {"GLASS ANIMAL", "ORIGINALS", "", Architecture::Fm, {"originals", "fm"}, kNoMorph},
        {"CATHEDRAL DUST", "ORIGINALS", "", Architecture::Additive, {"originals", "additive"}, kNoMorph},
        {"NEON FUR", "ORIGINALS", "", Architecture::Hybrid, {"originals", "hybrid"}, kNoMorph},
        {"NINE VOLTS", "ORIGINALS", "", Architecture::Subtractive, {"originals", "subtractive"}, kNoMorph},
        {"SLOW SIGNAL", "ORIGINALS", "", Architecture::Hybrid, {"originals", "hybrid"}, kNoMorph},

        {"FM / VELVET TINES", "FM",
         "Rounded electric keys with a short high tine; play softly or as close chords.", Architecture::Fm,
         {"fm", "keys", "soft", "electric"}, kNoMorph},
        {"FM / RUBBER WIRE", "FM", "Plucked low-register wire with a woody attack and tight tail.",
         Architecture::Fm, {"fm", "pluck"}, kNoMorph},
        {"FM / PORCELAIN", "FM", "Inharmonic bell, bright at the strike and softer through its decay.",
         Architecture::Fm, {"fm", "bell", "bright", "metallic"}, kNoMorph},
        {"FM / SOFT BRASS", "FM", "A swelling harmonic brass voice; controlled brightness for chord playing.",
         Architecture::Fm, {"fm", "brass"}, kNoMorph},
        {"FM / NIGHT REED", "FM", "Odd-harmonic reed with gentle vibrato; a lyrical middle-register voice.",
         Architecture::Fm, {"fm", "lead"}, kNoMorph},
        {"FM / POCKET BASS", "FM", "Compact percussive bass with a rounded fundamental and quick bite.",
         Architecture::Fm, {"fm", "bass"}, kNoMorph},
        {"FM / GLASS SEEDS", "FM", "Delicate glass plucks with a dotted-eighth echo.", Architecture::Fm,
         {"fm", "pluck"}, kNoMorph},
        {"FM / SILK CURRENT", "FM", "Soft detuned FM pad with slowly arriving upper harmonics.", Architecture::Fm,
         {"fm", "pad"}, kNoMorph},

        {"BASS / WALNUT", "LADDER BASSES",
         "Round two-oscillator ladder bass with a triangle sub and short filter contour.",
         Architecture::Subtractive, {"ladder basses", "subtractive", "bass", "warm", "mono"}, kNoMorph},
        {"BASS / SQUARE POCKET", "LADDER BASSES", "A hollow square-wave bass with a quick, rounded filter snap.",
         Architecture::Subtractive, {"ladder basses", "subtractive", "bass", "warm", "mono"}, kNoMorph},
        {"BASS / DOUBLE COPPER", "LADDER BASSES", "Two gently detuned saws with a driven ladder edge.",
         Architecture::Subtractive, {"ladder basses", "subtractive", "bass", "warm", "mono"}, kNoMorph},
        {"BASS / SUBMARINE", "LADDER BASSES",
         "Deep sustained bass with restrained upper harmonics and a soft onset.", Architecture::Subtractive,
         {"ladder basses", "subtractive", "bass", "warm", "mono"}, kNoMorph},
        {"BASS / AMBER BITE", "LADDER BASSES", "A resonant, articulate bass for short rhythmic notes.",
         Architecture::Subtractive, {"ladder basses", "subtractive", "bass", "warm", "mono"}, kNoMorph},

        {"EVOLVE / BLUE HOUR", "EVOLVING", "A warm pad opening and closing over eight beats.",
         Architecture::Hybrid, {"evolving", "hybrid", "pad", "slow", "poly"}, kNoMorph},
        {"EVOLVE / SLOW ORBIT", "EVOLVING", "FM color circles slowly above a steady additive body.",
         Architecture::Hybrid, {"evolving", "hybrid", "pad", "slow", "poly"}, kNoMorph},
        {"EVOLVE / PAPER AURORA", "EVOLVING", "A delicate harmonic veil with a four-bar breathing contour.",
         Architecture::Hybrid, {"evolving", "hybrid", "pad", "slow", "poly"}, kNoMorph},
        {"EVOLVE / TIDAL GLASS", "EVOLVING", "Long brightening motion and restrained harmonic air.",
         Architecture::Hybrid, {"evolving", "hybrid", "pad", "slow", "poly"}, kNoMorph},

        {"ATMOS / DISTANT CHOIR", "ATMOSPHERES",
         "Soft additive choir, voiced for slow changes and spacious chords.", Architecture::Additive,
         {"atmospheres", "additive", "pad", "slow", "poly"}, kNoMorph},
        {"ATMOS / FROST WINDOW", "ATMOSPHERES", "A warm harmonic bed moves gently.", Architecture::Hybrid,
         {"atmospheres", "hybrid", "pad", "slow", "poly"}, kNoMorph},
        {"ATMOS / LOW TIDE", "ATMOSPHERES", "A restrained upper shimmer drifts through a spacious wash.",
         Architecture::Hybrid, {"atmospheres", "hybrid", "pad", "slow", "poly"}, kNoMorph},
        {"ATMOS / AFTER THE RAIN", "ATMOSPHERES", "A spacious wash whose tone slowly opens and returns.",
         Architecture::Hybrid, {"atmospheres", "hybrid", "pad", "slow", "poly"}, kNoMorph},
    };
    return rows;
}

// Walks the collected list and the table side by side. Rows are matched by index and not by name,
// so two sounds that trade places fail even when nothing else about them has changed.
TEST(FactorySoundList, EveryRowInOrder)
{
    // The loop takes references into this vector, so it is kept in a local for the whole test.
    const std::vector<FactorySound> sounds = CollectFactorySounds();
    const std::vector<Row>& rows = ExpectedRows();
    // Both size checks are fatal, because the loop indexes the two vectors with one counter. They
    // also keep a single missing row from showing up as a mismatch on each row after it.
    ASSERT_EQ(sounds.size(), 51u);
    ASSERT_EQ(rows.size(), sounds.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const FactorySound& sound = sounds[i];
        // The row number counts from 1, and the name is the expected one. When the list has
        // shifted, the trace therefore tells which sound belongs at that place, while the failed
        // name check shows the one found there.
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + row.name);
        EXPECT_EQ(sound.name, row.name);
        EXPECT_EQ(sound.collection, row.collection);
        // Bank rows and originals expect an empty description. It is compared like any other, so a
        // text that turns up on one of them is a failure.
        EXPECT_EQ(sound.description, row.description);
        EXPECT_EQ(sound.patch.architecture, row.architecture);
        EXPECT_EQ(sound.tags, row.tags);
        // An exact comparison is enough, since the value is copied unchanged from the constant
        // into the row.
        if (row.morphPosition == kNoMorph) {
            // The absence of a pair is checked too, so a sound that gains one without a change to
            // its row fails here.
            EXPECT_EQ(sound.snapshots, nullptr);
        } else {
            // Fatal, because the next line reads through the pointer. A missing pair therefore
            // ends the test at this row, and later rows aren't compared; the other checks in the
            // loop let it go on.
            ASSERT_NE(sound.snapshots, nullptr);
            // The positions used are 0 and 1, which a float holds exactly, so no tolerance is
            // needed.
            EXPECT_EQ(sound.snapshots->position, row.morphPosition);
        }
    }
}

} // namespace
} // namespace kestrune::io
