// Which dropped file the window takes, and which file SAVE writes for the one chosen: never a
// file the musician did not choose.
#include "ui/main/PatchFileRules.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrune::desktop {
namespace {

TEST(FileDrops, TheFirstMatchingFileDecidesWhateverTheCase)
{
    struct Row {
        const char* what;
        juce::StringArray paths;
        DroppedFileKind kind;
        juce::String file = {};
    };
    const Row rows[] = {
        {"a patch", {"/m/a.kestrune"}, DroppedFileKind::patch, "/m/a.kestrune"},
        {"a patch in capitals", {"/m/A.KESTRUNE"}, DroppedFileKind::patch, "/m/A.KESTRUNE"},
        {"a layout", {"/m/l.Kestrune-Layout"}, DroppedFileKind::layout, "/m/l.Kestrune-Layout"},
        {"a recording", {"/m/take.WAV"}, DroppedFileKind::recording, "/m/take.WAV"},
        {"patch before a recording", {"/m/a.kestrune", "/m/take.wav"}, DroppedFileKind::patch, "/m/a.kestrune"},
        {"others skipped", {"/m/notes.txt", "/m/take.wav", "/m/a.kestrune"}, DroppedFileKind::recording,
         "/m/take.wav"},
        {"preset files are not patches", {"/m/p.kestrune-preset"}, DroppedFileKind::none},
        {"a name that only contains the word", {"/m/kestrune.txt", "/m/wav"}, DroppedFileKind::none},
        {"nothing dropped", {}, DroppedFileKind::none},
    };
    for (const auto& row : rows) {
        const auto drop = FirstUsableDrop(row.paths);
        if (row.kind == DroppedFileKind::none) {
            EXPECT_FALSE(drop.has_value()) << row.what;
            continue;
        }
        ASSERT_TRUE(drop.has_value()) << row.what;
        EXPECT_EQ(drop->kind, row.kind) << row.what;
        EXPECT_EQ(drop->file.getFullPathName(), row.file) << row.what;
    }
}

TEST(PatchSave, ExtensionIsAppendedAndAnExistingFileIsReplacedOnlyWhenChosen)
{
    juce::TemporaryFile root;
    const auto folder = root.getFile();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    ASSERT_TRUE(folder.getChildFile("Pad v1.kestrune").create().wasOk());
    ASSERT_TRUE(folder.getChildFile("Lead.kestrune").create().wasOk());

    struct Row {
        const char* chosen;
        const char* target; // null: refused
    };
    const Row rows[] = {
        {"Pad v1.2", "Pad v1.2.kestrune"},        // the ".2" is part of the name
        {"Pad v1", nullptr},                      // would replace a file not chosen
        {"Pad v1.kestrune", "Pad v1.kestrune"},   // chosen under its full name: replaced
        {"Lead", nullptr},
        {"Song.KESTRUNE", "Song.KESTRUNE"},       // capitals kept
        {"Bass.txt", "Bass.txt.kestrune"},
        {"New", "New.kestrune"},
    };
    for (const auto& row : rows) {
        const auto chosen = folder.getChildFile(row.chosen);
        if (row.target == nullptr) {
            try {
                PatchSaveTarget(chosen);
                ADD_FAILURE() << row.chosen << " was not refused";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Choose the .kestrune filename to confirm replacement");
            }
            continue;
        }
        EXPECT_EQ(PatchSaveTarget(chosen), folder.getChildFile(row.target)) << row.chosen;
    }
    folder.deleteRecursively();
}

TEST(PatchSave, SuggestsTheSoundsNameInDocuments)
{
    const juce::File documents("/home/m/Documents");
    EXPECT_EQ(SuggestedPatchFile("Warm Pad", documents), documents.getChildFile("Warm Pad.kestrune"));
    EXPECT_EQ(SuggestedPatchFile("", documents), documents.getChildFile("Kestrune Patch.kestrune"));
    EXPECT_EQ(SuggestedPatchFile("/:*?", documents), documents.getChildFile("Kestrune Patch.kestrune"));
    EXPECT_EQ(SuggestedPatchFile("NEW / BASIC", documents), documents.getChildFile("NEW  BASIC.kestrune"));
}

} // namespace
} // namespace kestrune::desktop
