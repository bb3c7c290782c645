// The patch browser in the real window, over a real library folder: BROWSE and the column, a
// clicked patch becoming the sound, and a tag rewrite in flight holding undo back.
#include "io/FactoryBank.h"
#include "io/PatchFile.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "tests/ui/main/window/TestWindow.h"
#include "ui/main/BasicPatch.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::TestWindow;

// Drives the browser's column, patch clicks, saves and tag rewrites against real files in a
// temporary folder. The fixture writes a one-patch library and remembers its path, then builds the
// window over it and waits until the browser has read it. Clicks and chooser answers take effect
// through the message loop, so a test queues its scripted answer first, clicks, pumps messages,
// and only then checks. Window ticks are counted by hand, while the browser's own timer keeps
// running and shows when a read of the library is over.
std::filesystem::path PathOf(const juce::File& file) { return file.getFullPathName().toStdString(); }

// A library folder holding one patch, named as the browser's remembered folder, so the window's
// browser scans it at start.
juce::File MakeLibrary(const testing::TempDataFolder& data)
{
    const juce::File library = data.File("library");
    // These checks are EXPECT because gtest's ASSERT macros return without a value, which a
    // function returning a File cannot do.
    EXPECT_TRUE(library.createDirectory().wasOk());
    io::PatchDocument document;
    document.patch = MakeBasicPatch();
    // The window must start with another architecture, as the click test asserts. Finding Additive
    // in the working patch then proves that this file became the sound.
    document.patch.architecture = dsp::Architecture::Additive;
    document.name = "Warm Bass";
    document.tags = {"bass"};
    io::WritePatchFile(PathOf(library.getChildFile("Warm Bass.kestrune")), document);
    EXPECT_TRUE(BrowserFolderSettingsFile().replaceWithText(library.getFullPathName()));
    return library;
}

struct BrowserWindow : ::testing::Test {
    testing::TempDataFolder data;
    // Members are built in the order they are declared, so the patch and the remembered folder are
    // on disk before the window looks for them. Destruction runs in reverse, so the window is gone
    // before the temporary folder is. Moving this below the window would leave the first scan
    // without its library.
    juce::File library = MakeLibrary(data);
    juce::File patchFile = library.getChildFile("Warm Bass.kestrune");
    TestWindow window;
    MainComponent& main = window.Main();
    PatchBrowser& browser = main.Browser();

    void SetUp() override
    {
        main.stopTimer(); // ticks come from the test alone
        // The browser's timer runs while it reads the library, so a stopped timer means the rows
        // are complete. Without this wait a test could click or count rows in a list that is still
        // filling.
        ASSERT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
    }

    void ToggleBrowse()
    {
        // JUCE posts a triggered click as a message, so nothing has changed until the loop is
        // pumped.
        testing::Button(main, "BROWSE").triggerClick();
        testing::PumpMessages(20);
    }

    // Shows the column and clicks the library's patch in the browser's tree.
    void ClickPatch(juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // BROWSE is a toggle: pressing it while the column is shown would hide the tree that is
        // about to be clicked. The tag test calls this twice and relies on the check.
        if (!main.IsBrowserShown())
            ToggleBrowse();
        testing::PumpMessages(0); // the tree builds its row components asynchronously
        testing::ClickRow(browser, 0, mods);
    }

    std::vector<std::string> TagsOnDisk() const { return io::ReadPatchFile(PathOf(patchFile)).tags; }
};

TEST_F(BrowserWindow, BrowseShowsTheColumnBesideTheWorkspaceAndHidesIt)
{
    auto* scroller = testing::FindById(main, "performance-scroll");
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(browser.isVisible());
    const int fullWidth = scroller->getWidth();

    ToggleBrowse();
    EXPECT_TRUE(browser.isShowing());
    EXPECT_TRUE(testing::Button(main, "BROWSE").getToggleState());
    // At 1280 wide the column (258) leaves more than 945 for the workspace: it is taken, not floated.
    EXPECT_EQ(browser.getX(), 4);
    // The panel starts at 4 and is 250 wide, so it ends at 254; another 4 of gap gives the 258 at
    // which the workspace starts.
    EXPECT_EQ(browser.getWidth(), 250);
    EXPECT_EQ(scroller->getX(), 258);
    EXPECT_EQ(scroller->getWidth(), fullWidth - 258);
    testing::PumpMessages(0);
    EXPECT_TRUE(testing::SavePng(testing::Snapshot(main), "main-window-browser").existsAsFile());

    ToggleBrowse();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_FALSE(testing::Button(main, "BROWSE").getToggleState());
    EXPECT_EQ(scroller->getX(), 0);
    EXPECT_EQ(scroller->getWidth(), fullWidth);

    // Where the workspace would keep 945 or less beside the column, the browser floats over it.
    ToggleBrowse();
    // These are the two widths on either side of the limit: 1203 - 258 leaves 945, so the browser
    // floats, and 1204 - 258 leaves 946, so the column is taken. The panel's x is 4 in both cases;
    // only the workspace moves.
    for (const auto& [width, floats] : {std::pair{1203, true}, std::pair{1204, false}}) {
        main.setSize(width, 800);
        EXPECT_EQ(scroller->getX(), floats ? 0 : 258) << width;
        EXPECT_EQ(browser.getX(), 4) << width;
        // JUCE paints children in index order, so a lower index than the browser's means the child
        // lies behind it.
        if (floats) // over every other child of the window but the always-on-top tooltips
            for (auto* child : main.getChildren())
                if (child != &browser && !child->isAlwaysOnTop()) {
                    EXPECT_LT(main.getIndexOfChildComponent(child), main.getIndexOfChildComponent(&browser)) << width;
                }
    }
    main.setSize(1280, 800);
    ToggleBrowse();

    // The panel's own close button hides the column as well.
    ToggleBrowse();
    testing::Button(browser, "X").triggerClick();
    testing::PumpMessages(20);
    EXPECT_FALSE(browser.isVisible());
    // ClickPatch reads this flag to decide whether to press BROWSE, so it has to follow the
    // panel's own close button too.
    EXPECT_FALSE(main.IsBrowserShown());
}

TEST_F(BrowserWindow, AClickedPatchBecomesTheSoundWithAnOpenStatusThatIsHeld)
{
    ASSERT_NE(main.WorkingPatch().architecture, dsp::Architecture::Additive);
    ClickPatch();
    ASSERT_TRUE(testing::PumpUntil([this] { return main.SoundFile() == patchFile; }));

    EXPECT_EQ(main.SoundName(), "Warm Bass");
    EXPECT_EQ(main.WorkingPatch().architecture, dsp::Architecture::Additive);
    EXPECT_EQ(main.PatchTags(), std::vector<std::string>{"bass"});
    EXPECT_EQ(main.StatusText(), "OPEN / Warm Bass.kestrune");
    // After 99 ticks the text is still there and after 101 it is gone, which brackets a hold of
    // 100. The count is exact only because SetUp stopped the window's timer.
    window.Tick(99);
    EXPECT_EQ(main.StatusText(), "OPEN / Warm Bass.kestrune");
    window.Tick(2);
    EXPECT_NE(main.StatusText(), "OPEN / Warm Bass.kestrune");

    // The load is still a pending edit here. Committing it makes it a history entry whose label
    // can be read.
    main.CommitEdit();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Load patch");
}

TEST_F(BrowserWindow, AFactorySoundChosenInTheBrowserLoadsWithoutAFile)
{
    // Starting from a sound that has a file makes the empty SoundFile below meaningful: the
    // factory sound has to clear it.
    ClickPatch();
    ASSERT_TRUE(testing::PumpUntil([this] { return main.SoundFile() == patchFile; }));
    auto& location = testing::LocationBox(browser);
    // The synchronous notification runs the change before the call returns, so the rows can be
    // used without pumping messages.
    location.setSelectedItemIndex(1, juce::sendNotificationSync); // FACTORY SOUNDS
    ASSERT_EQ(location.getText(), "FACTORY SOUNDS");
    const auto sounds = io::CollectFactorySounds();
    ASSERT_GE(sounds.size(), 2u);

    testing::ClickRow(browser, 1);
    EXPECT_EQ(main.SoundName(), juce::String::fromUTF8(sounds[1].name.c_str()));
    EXPECT_EQ(main.SoundFile(), juce::File());
    // Menu ids are one above the bank index, so sounds[1] is id 2. A ComboBox reserves 0 for no
    // selection.
    EXPECT_EQ(main.SoundMenu().getSelectedId(), 2);
    main.CommitEdit();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Load patch");
}

TEST_F(BrowserWindow, SaveAsNewPresetWritesACopyBesideTheSoundAndKeepsTheSound)
{
    ClickPatch();
    ASSERT_TRUE(testing::PumpUntil([this] { return main.SoundFile() == patchFile; }));
    // Lets any read still running finish first, so that rowsBefore counts a complete list and the
    // comparison at the end means one added file.
    ASSERT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
    const juce::File copy = library.getChildFile("Copy.kestrune");
    const int rowsBefore = browser.getNumRows();
    // The answer has no extension, and the file is still expected as Copy.kestrune. It must be
    // queued before the click, because the chooser takes its answer from this list.
    window.services.fileAnswers.push_back(library.getChildFile("Copy"));
    testing::Button(browser, "SAVE AS NEW PRESET...").triggerClick();
    testing::PumpMessages(20);

    ASSERT_EQ(window.services.fileRequests.size(), 1u);
    EXPECT_EQ(window.services.fileRequests[0].title, "Save a new Kestrune sound");
    EXPECT_EQ(window.services.fileRequests[0].initial, library.getChildFile("Warm Bass - Preset.kestrune"));
    ASSERT_TRUE(copy.existsAsFile());
    const auto written = io::ReadPatchFile(PathOf(copy));
    EXPECT_EQ(written.name, "Copy");
    EXPECT_EQ(written.tags, std::vector<std::string>{"bass"});
    // The copy carries the A/B pair as well as the name and tags.
    EXPECT_NE(written.snapshots, nullptr);
    EXPECT_EQ(main.StatusText(), "NEW SOUND SAVED / Copy.kestrune");
    // Only a copy was written: the window stays on the original file, so a later save or undo
    // still concerns Warm Bass.
    EXPECT_EQ(main.SoundFile(), patchFile);
    EXPECT_EQ(main.SoundName(), "Warm Bass");
    ASSERT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
    EXPECT_EQ(browser.getNumRows(), rowsBefore + 1); // the library is read again, copy included
}

TEST_F(BrowserWindow, SaveReadsTheLibraryAgainWithTheSavedPatch)
{
    const int rowsBefore = browser.getNumRows();
    window.services.fileAnswers.push_back(library.getChildFile("Fresh"));
    main.SavePatch();
    testing::PumpMessages(20);
    ASSERT_TRUE(library.getChildFile("Fresh.kestrune").existsAsFile());
    ASSERT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
    EXPECT_EQ(browser.getNumRows(), rowsBefore + 1);
}

TEST_F(BrowserWindow, UndoWaitsForATagRewriteInFlightThenPutsTheTagsBack)
{
    ClickPatch();
    ASSERT_TRUE(testing::PumpUntil([this] { return main.SoundFile() == patchFile; }));
    // Committing the load first keeps it apart from the tag edit, which becomes a step of its own,
    // and gives undo something to do before the rewrite disables it.
    main.CommitEdit();
    ASSERT_TRUE(main.UndoButton().isEnabled());

    // The comma separates tags, so this answer is expected on disk as the two entries "bass" and
    // "warm".
    window.services.textAnswers.push_back(juce::String("bass, warm"));
    ClickPatch(juce::ModifierKeys::rightButtonModifier);
    // Pumping stops as soon as the rewrite has begun. The checks that follow pump no messages, so
    // they see the window while the tags are still being saved.
    ASSERT_TRUE(testing::PumpUntil([this] { return browser.IsSavingTags(); }));

    // While the rewrite is in flight: no undo, no redo, and the command does nothing.
    EXPECT_FALSE(main.UndoButton().isEnabled());
    EXPECT_FALSE(main.RedoButton().isEnabled());
    // Kept for comparison, because a refused undo must not even write a status text.
    const juce::String statusBefore = main.StatusText();
    main.StepUndo(false);
    EXPECT_EQ(main.SoundFile(), patchFile);
    EXPECT_EQ(main.SoundName(), "Warm Bass");
    EXPECT_EQ(main.StatusText(), statusBefore);

    ASSERT_TRUE(testing::PumpUntil([this] { return !browser.IsSavingTags(); }));
    EXPECT_TRUE(main.UndoButton().isEnabled());
    EXPECT_EQ(TagsOnDisk(), (std::vector<std::string>{"bass", "warm"}));
    EXPECT_EQ(main.PatchTags(), (std::vector<std::string>{"bass", "warm"}));
    // The rewrite makes the browser read the library again. That read has to end here, or the
    // running timer checked after the undo could be left over from it.
    ASSERT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
    main.CommitEdit();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Edit patch tags");

    // Undo puts the file's tags back, and the browser reads the library's tags again.
    main.StepUndo(false);
    EXPECT_EQ(main.StatusText(), "UNDO / Edit patch tags");
    // No messages are pumped between the undo and this read, so the undo has rewritten the file by
    // the time StepUndo returns.
    EXPECT_EQ(TagsOnDisk(), std::vector<std::string>{"bass"});
    EXPECT_EQ(main.SoundFile(), patchFile);
    EXPECT_TRUE(browser.isTimerRunning());
    EXPECT_EQ(testing::Status(browser), "READING PATCH TAGS...");
    EXPECT_TRUE(testing::PumpUntil([this] { return !browser.isTimerRunning(); }));
}

} // namespace
} // namespace kestrune::desktop
