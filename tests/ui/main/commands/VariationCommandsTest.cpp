// The sounds and texts of randomize, mutate, the A/B morph and the variations, and the menus of
// the morph and of a variation node.
#include "io/PatchTextWriter.h"
#include "ui/main/VariationCommands.h"
#include "ui/main/VariationMenus.h"
#include "ui/testing/MenuItems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kestrune::desktop {
namespace {

std::string SoundText(const dsp::Patch& patch)
{
    io::PatchDocument document;
    document.patch = patch;
    return io::WritePatchText(document);
}

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A sound with its own rhythm, chord pads, performance settings and sequence, and a locked cutoff.
std::unique_ptr<dsp::Patch> ArrangedSound()
{
    auto sound = std::make_unique<dsp::Patch>();
    sound->performance.bpm = 97.0f;
    sound->performance.voice_limit = 5;
    sound->performance.sequence_length = 24;
    sound->performance.step[5].note = 7;
    sound->keyboard.enabled = true;
    sound->keyboard.chords[2].notes[0] = 41;
    sound->rhythm[3].present = true;
    sound->rhythm[3].length = 7;
    sound->filter.cutoff = 1234.0f;
    sound->lock.control[9] = true; // filter cutoff
    return sound;
}

TEST(MorphText, PositionsAndPreview)
{
    struct Row {
        double x;
        bool preview;
        const char* text;
    };
    const Row rows[] = {
        {0.0, false, "A 100%  /  B 0%"},     {1.0, false, "A 0%  /  B 100%"},   {0.25, false, "A 75%  /  B 25%"},
        {0.001, false, "A 99%  /  B 1%"},    {0.999, false, "A 1%  /  B 99%"},  {0.5, false, "A 50%  /  B 50%"},
        {0.004, false, "A 99%  /  B 1%"},    {0.995, false, "A 1%  /  B 99%"},  {0.0001, false, "A 99%  /  B 1%"},
        {0.0, true, "VARIATION / A-B READY"}, {0.4, true, "VARIATION / A-B READY"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MorphPositionText(row.x, row.preview), row.text) << row.x;
}

TEST(VariationTexts, ResultAndRecallStatus)
{
    EXPECT_EQ(VariationResultText(0, false), "NO UNLOCKED CHANGES");
    EXPECT_EQ(VariationResultText(0, true), "NO UNLOCKED CHANGES");
    EXPECT_EQ(VariationResultText(12, false), "YOUR CONTROLS / 12 CHANGED / A = BEFORE, B = RESULT");
    EXPECT_EQ(VariationResultText(3, true), "VARIATION / 3 CHANGED / A = BEFORE, B = RESULT");
    EXPECT_EQ(VariationRecallText(7, "Mutate"), "VARIATION 7 / MUTATE");
    EXPECT_EQ(VariationRecallText(12345678901ull, "dark pad"), "VARIATION 12345678901 / DARK PAD");
}

TEST(VariationTexts, CapKeepsWholeCharacters)
{
    struct Row {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const std::string e = "\xc3\xa9";      // é, two bytes
    const std::string note = "\xe2\x99\xaa"; // ♪, three bytes
    const Row rows[] = {
        {"short", 160, "short"},
        {std::string(200, 'x'), 160, std::string(160, 'x')},
        {e + e + e, 2, e + e},
        {"ab" + note + "cd", 3, "ab" + note},
        {"ab" + note.substr(0, 2), 3, "ab" + note.substr(0, 2)}, // a cut sequence counts once
        {"", 5, ""},
        {"abc", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CapText(row.text, row.max), row.expected) << row.text;
}

TEST(RandomizeCommand, TheSameStartAndSeedGiveTheSameSound)
{
    const auto before = ArrangedSound();
    for (const bool classic : {false, true}) {
        const auto one = std::make_unique<dsp::Patch>(RandomizedSound(*before, kFirstRandomSeed + 1, classic));
        const auto two = std::make_unique<dsp::Patch>(RandomizedSound(*before, kFirstRandomSeed + 1, classic));
        const auto next = std::make_unique<dsp::Patch>(RandomizedSound(*before, kFirstRandomSeed + 2, classic));
        EXPECT_EQ(SoundText(*one), SoundText(*two));
        EXPECT_NE(SoundText(*one), SoundText(*next));
    }
}

TEST(RandomizeCommand, KeepsThePerformanceLocksAndAModerateGain)
{
    const auto before = ArrangedSound();
    for (std::uint64_t seed = kFirstRandomSeed + 1; seed < kFirstRandomSeed + 40; ++seed) {
        const auto sound = std::make_unique<dsp::Patch>(RandomizedSound(*before, seed, false));
        ASSERT_GE(sound->gain, kRandomGainMin) << seed;
        ASSERT_LE(sound->gain, kRandomGainMax) << seed;
        ASSERT_TRUE(SameBytes(sound->performance, before->performance)) << seed;
        ASSERT_TRUE(SameBytes(sound->keyboard, before->keyboard)) << seed;
        ASSERT_TRUE(SameBytes(sound->rhythm, before->rhythm)) << seed;
        ASSERT_EQ(sound->filter.cutoff, 1234.0f) << "the locked cutoff stays";
    }
}

TEST(RandomizeCommand, TheClassicViewOpensTheSharedFilterAndTheFirstLayerCarriesIt)
{
    auto before = ArrangedSound();
    before->lock.control[9] = false;
    const auto plain = std::make_unique<dsp::Patch>(RandomizedSound(*before, kFirstRandomSeed + 5, false));
    const auto classic = std::make_unique<dsp::Patch>(RandomizedSound(*before, kFirstRandomSeed + 5, true));
    EXPECT_EQ(classic->filter.cutoff, 24000.0f);
    EXPECT_EQ(classic->filter.resonance, 0.0f);
    EXPECT_EQ(classic->filter.keytrack, 0.0f);
    EXPECT_EQ(classic->filter.env, 0.0f);
    EXPECT_EQ(classic->filter.drive, 0.0f);
    const dsp::SourceLayer& layer = classic->mix.engine[0];
    EXPECT_EQ(layer.filter_model, dsp::FilterModel::Ladder);
    EXPECT_EQ(layer.filter_cutoff, plain->filter.cutoff);
    EXPECT_EQ(layer.filter_resonance, plain->filter.resonance);
    EXPECT_EQ(layer.filter_amount, plain->filter.env);
    EXPECT_EQ(layer.drive, plain->filter.drive);
    EXPECT_GE(classic->classic.osc1Level, 0.5f);
    EXPECT_LE(classic->classic.osc1Level, 0.8f);
    EXPECT_GE(classic->classic.osc2Level, 0.2f);
    EXPECT_LE(classic->classic.osc2Level, 0.5f);
    EXPECT_LE(std::abs(classic->classic.osc2Fine), 12.0f);
    EXPECT_LE(static_cast<int>(classic->classic.osc2_wave), 3);
}

TEST(MutateCommand, TheSameStartAndSeedGiveTheSameSoundAndLocksHold)
{
    const auto before = ArrangedSound();
    const auto one = std::make_unique<dsp::Patch>(MutatedSound(*before, kFirstRandomSeed + 1));
    const auto two = std::make_unique<dsp::Patch>(MutatedSound(*before, kFirstRandomSeed + 1));
    EXPECT_EQ(SoundText(*one), SoundText(*two));
    EXPECT_NE(SoundText(*one), SoundText(*before)) << "a mutation changes something";
    for (std::uint64_t seed = kFirstRandomSeed + 1; seed < kFirstRandomSeed + 20; ++seed)
        ASSERT_EQ(MutatedSound(*before, seed).filter.cutoff, 1234.0f) << seed;
}

TEST(VariationDocuments, PairAndSoundAlone)
{
    auto state = std::make_unique<plugin::HostState>();
    state->name = "Glass";
    state->tags = {"pad"};
    state->patch.gain = 0.2f;
    state->patchA.gain = 0.1f;
    state->patchB.gain = 0.3f;
    state->morphPosition = 0.4f;
    const io::PatchDocument pair = DocumentFromHostState(*state);
    const io::PatchDocument alone = SoundDocumentFromHostState(*state);
    for (const io::PatchDocument* document : {&pair, &alone}) {
        EXPECT_EQ(document->name, "Glass");
        EXPECT_EQ(document->tags, state->tags);
        EXPECT_EQ(document->patch.gain, 0.2f);
        ASSERT_NE(document->snapshots, nullptr);
    }
    EXPECT_EQ(pair.snapshots->a.gain, 0.1f);
    EXPECT_EQ(pair.snapshots->b.gain, 0.3f);
    EXPECT_EQ(pair.snapshots->position, 0.4f);
    EXPECT_EQ(alone.snapshots->a.gain, 0.2f);
    EXPECT_EQ(alone.snapshots->b.gain, 0.2f);
    EXPECT_EQ(alone.snapshots->position, 0.0f);
    EXPECT_NE(pair.snapshots, alone.snapshots);
}

std::vector<std::string> Rows(const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (const auto& entry : testing::MenuItems(menu))
        rows.push_back(entry.separator ? "---" : std::to_string(entry.itemId) + " " + entry.text.toStdString());
    return rows;
}

TEST(VariationMenus, MorphAndNodeMenus)
{
    const std::vector<std::string> morph = {
        "1 Store current sound in A", "2 Store current sound in B", "7 Load patch into A...",
        "8 Load patch into B...",     "---",                        "3 Swap A and B",
        "---",                        "4 Save A/B pair as a new sound...", "6 Spawn current blend as a new sound...",
    };
    EXPECT_EQ(Rows(BuildMorphMenu(false)), morph);
    auto withControl = morph;
    withControl.insert(withControl.end(), {"---", "5 Modulate this control..."});
    EXPECT_EQ(Rows(BuildMorphMenu(true)), withControl);

    EXPECT_EQ(Rows(BuildVariationMenu(false)), std::vector<std::string>{"4 Save A/B pair as a new sound..."});
    EXPECT_EQ(Rows(BuildVariationMenu(true)),
              (std::vector<std::string>{"1 Set this variation as A", "2 Set this variation as B", "---",
                                        "3 Save this variation as a new sound...", "4 Save A/B pair as a new sound...",
                                        "---", "5 Recall this variation", "6 Modulate this sound's filter..."}));
}

} // namespace
} // namespace kestrune::desktop
