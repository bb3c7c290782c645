// SAVE, OPEN, dropped patch files and the sound menu's saved sounds in the real window, on real
// files, with the file chooser answered through the scripted desktop.
#include "io/PatchFile.h"
#include "io/PatchTextWriter.h"
#include "tests/ui/main/window/TestWindow.h"
#include "ui/main/BasicPatch.h"
#include "ui/testing/MenuItems.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::TestWindow;

// Saves, opens, drops and picks patches on real files in a temporary folder, then checks the
// sound's name, its file, the status line and the undo history. Chooser answers are queued before
// the command that asks for them, and messages are pumped afterwards so that the answer arrives.
// Dropped files and menu choices are checked straight after the call, without pumping. The
// window's timer is stopped for every test, so status holds can be counted tick by tick.
std::filesystem::path PathOf(const juce::File& file) { return file.getFullPathName().toStdString(); }

// Keeps the menu entries with ids from 1000 to 9999, the range of the saved sounds. The id is put
// in front of the text, so one comparison covers both the order and the numbering, as in "1000
// Second".
std::vector<std::string> UserItems(const juce::ComboBox& menu)
{
    std::vector<std::string> items;
    for (const auto& entry : testing::MenuItems(*const_cast<juce::ComboBox&>(menu).getRootMenu()))
        if (entry.itemId >= 1000 && entry.itemId < 10000)
            items.push_back(std::to_string(entry.itemId) + " " + entry.text.toStdString());
    return items;
}

struct FileCommands : ::testing::Test {
    testing::TempDataFolder data;
    TestWindow window;
    MainComponent& main = window.Main();
    juce::File songs = data.File("songs");

    void SetUp() override
    {
        // Ticks come from the test alone, so a hold is counted exactly while messages are pumped.
        main.stopTimer();
        ASSERT_TRUE(songs.createDirectory().wasOk());
    }

    void Save(const juce::File& chosen)
    {
        window.services.fileAnswers.push_back(chosen);
        main.SavePatch();
        testing::PumpMessages(20);
    }
    // The status text stays for `hold` ticks and is replaced after them.
    void ExpectHeld(const juce::String& text, int hold)
    {
        EXPECT_EQ(main.StatusText(), text);
        // For a hold of 90 the text must survive 89 ticks and be gone after 91, which leaves one
        // tick of slack on either side of the limit. Another source of ticks would break this
        // count.
        window.Tick(hold - 1);
        EXPECT_EQ(main.StatusText(), text) << "held for " << hold << " ticks";
        window.Tick(2);
        EXPECT_NE(main.StatusText(), text);
    }
};

TEST_F(FileCommands, SaveWritesTheSoundWithItsPairAndListsItNewestFirst)
{
    Save(songs.getChildFile("My Sound"));
    ASSERT_EQ(window.services.fileRequests.size(), 1u);
    const auto& request = window.services.fileRequests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Save Kestrune patch");
    EXPECT_EQ(request.initial.getParentDirectory(), juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
    EXPECT_TRUE(request.initial.hasFileExtension(".kestrune"));

    const auto file = songs.getChildFile("My Sound.kestrune");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(main.SoundName(), "My Sound");
    EXPECT_EQ(main.SoundFile(), file);

    // What was written reads back as the same document, A/B pair included.
    const auto document = io::ReadPatchFile(PathOf(file));
    EXPECT_EQ(document.name, "My Sound");
    ASSERT_NE(document.snapshots, nullptr);
    // This is a copy of what was read with only the patch replaced by the working one. Name, tags
    // and pair are equal by construction, so a difference in the two texts can only come from the
    // patch.
    io::PatchDocument expected = document;
    expected.patch = main.WorkingPatch();
    EXPECT_EQ(io::WritePatchText(document), io::WritePatchText(expected));
    // Each side is wrapped in a document with default fields, so the texts compare the snapshot
    // patches alone.
    EXPECT_EQ(io::WritePatchText(io::PatchDocument{document.snapshots->a}),
              io::WritePatchText(io::PatchDocument{main.Session().Current().patchA}));
    EXPECT_EQ(io::WritePatchText(io::PatchDocument{document.snapshots->b}),
              io::WritePatchText(io::PatchDocument{main.Session().Current().patchB}));
    ExpectHeld("SAVED / My Sound.kestrune", 90);

    Save(songs.getChildFile("Second.kestrune"));
    // Ids follow the position in the list: the second save takes 1000 and pushes "My Sound" to
    // 1001. An id therefore does not stay with a sound across saves.
    EXPECT_EQ(UserItems(main.SoundMenu()), (std::vector<std::string>{"1000 Second", "1001 My Sound"}));
}

TEST_F(FileCommands, SaveNeverReplacesAFileTheMusicianDidNotChoose)
{
    const auto existing = songs.getChildFile("Pad v1.kestrune");
    ASSERT_TRUE(existing.replaceWithText("not to be replaced"));
    const auto nameBefore = main.SoundName();

    // "Pad v1" is completed to "Pad v1.kestrune", a name the chooser never showed as chosen. As
    // that file exists, the save is refused and both the file and the sound's name stay as they
    // were.
    Save(songs.getChildFile("Pad v1"));
    EXPECT_EQ(existing.loadFileAsString(), "not to be replaced");
    EXPECT_EQ(main.SoundName(), nameBefore);
    ExpectHeld("SAVE ERROR / Choose the .kestrune filename to confirm replacement", 120);

    // The ".2" belongs to the name. Treating it as an extension and replacing it would give "Pad
    // v1.kestrune", the very file that must survive.
    Save(songs.getChildFile("Pad v1.2"));
    EXPECT_TRUE(songs.getChildFile("Pad v1.2.kestrune").existsAsFile());
    EXPECT_EQ(main.SoundName(), "Pad v1.2");
    EXPECT_EQ(existing.loadFileAsString(), "not to be replaced");
}

TEST_F(FileCommands, DroppedAndMenuOpenedPatchesLoadABrokenOneLeavesTheSound)
{
    Save(songs.getChildFile("Keeper"));
    const auto keeper = songs.getChildFile("Keeper.kestrune");
    Save(songs.getChildFile("Other"));
    ASSERT_EQ(main.SoundName(), "Other");

    // The upper-case extension checks that a dropped file is matched without regard to case.
    const auto broken = songs.getChildFile("Broken.KESTRUNE");
    ASSERT_TRUE(broken.replaceWithText("this is no patch"));
    EXPECT_TRUE(main.isInterestedInFileDrag({broken.getFullPathName()}));
    main.filesDropped({broken.getFullPathName(), keeper.getFullPathName()}, 10, 10);
    EXPECT_TRUE(main.StatusText().startsWith("OPEN ERROR / ")) << main.StatusText();
    EXPECT_GT(main.StatusText().length(), juce::String("OPEN ERROR / ").length());
    EXPECT_EQ(main.SoundName(), "Other") << "the first matching file decides; the sound stays";
    ExpectHeld(main.StatusText(), 120);

    // notes.txt is passed over for its extension and never has to exist; Keeper is then the first
    // file that matches.
    main.filesDropped({songs.getChildFile("notes.txt").getFullPathName(), keeper.getFullPathName()}, 10, 10);
    EXPECT_EQ(main.SoundName(), "Keeper");
    EXPECT_EQ(main.SoundFile(), keeper);
    ExpectHeld("OPEN / Keeper.kestrune", 90);

    // MY PRESETS: "Other" is newest (1000), "Keeper" next (1001).
    main.ChooseSoundMenuEntry(1000);
    // Keeper was opened after Other was saved, yet 1000 is still Other: opening a sound does not
    // move it up the list.
    EXPECT_EQ(main.SoundName(), "Other");
    EXPECT_EQ(main.StatusText(), "OPEN / Other.kestrune");
}

TEST_F(FileCommands, NewLoadsTheBasicPatchUnderItsOwnUndoLabel)
{
    // Gives the sound a name and a file first, so that the checks below show NEW dropping both.
    Save(songs.getChildFile("Before"));
    main.NewPatch();
    EXPECT_EQ(main.SoundName(), "NEW / BASIC");
    EXPECT_EQ(main.SoundFile(), juce::File());
    EXPECT_EQ(main.Session().PendingLabel(), "New patch");
    EXPECT_EQ(io::WritePatchText(io::PatchDocument{main.WorkingPatch()}),
              io::WritePatchText(io::PatchDocument{MakeBasicPatch()}));
    ExpectHeld("NEW / BASIC PATCH", 60);
}


TEST_F(FileCommands, AnOpenedSoundIsOneUndoStepLikeEveryOtherLoad)
{
    Save(songs.getChildFile("Opened"));
    const auto opened = songs.getChildFile("Opened.kestrune");
    main.LoadBankSound(0);
    // Without this commit the bank sound and the opened file could merge into one pending edit,
    // and undo would have no factory sound to return to.
    main.CommitEdit();
    const auto factoryName = main.SoundName();
    ASSERT_NE(factoryName, "Opened");

    window.services.fileAnswers.push_back(opened);
    main.LoadPatch();
    testing::PumpMessages(20);
    EXPECT_EQ(main.SoundName(), "Opened");
    main.CommitEdit();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Load patch");
    main.StepUndo(false);
    EXPECT_EQ(main.SoundName(), factoryName);
    main.StepUndo(true);
    EXPECT_EQ(main.SoundName(), "Opened");
    // Redo restores the link to the file as well as the name, so a later save knows where the
    // sound belongs.
    EXPECT_EQ(main.SoundFile(), opened);
}

TEST_F(FileCommands, AnArchitectureMakesACustomSoundOfTheWorkingOne)
{
    const std::pair<int, const char*> rows[] = {
        {1, "FM / CUSTOM"}, {2, "ADDITIVE / CUSTOM"}, {4, "HYBRID / CUSTOM"}, {0, "SUBTRACTIVE / CUSTOM"}};
    for (const auto& [architecture, name] : rows) {
        // Every row starts again from the same bank sound, so no architecture is tested on top of
        // the one before it.
        main.LoadBankSound(0);
        main.CommitEdit();
        const float cutoff = main.WorkingPatch().filter.cutoff;
        main.SetArchitecture(architecture);
        EXPECT_EQ(static_cast<int>(main.WorkingPatch().architecture), architecture);
        EXPECT_EQ(main.SoundName(), name);
        // 0 is a ComboBox's id for no selection: a custom sound is no longer any entry of the
        // menu.
        EXPECT_EQ(main.SoundMenu().getSelectedId(), 0);
        EXPECT_FLOAT_EQ(main.WorkingPatch().filter.cutoff, cutoff) << "the rest of the sound stays";
        ASSERT_TRUE(main.Session().IsPending()) << name;
        main.CommitEdit();
        EXPECT_EQ(main.Session().History().UndoLabel(), "Sound edit") << "no label of its own";
    }
}

} // namespace
} // namespace kestrune::desktop
