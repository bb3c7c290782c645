// The UI test harness itself: the HOME guard sees writes, scripted answers arrive only once the
// message loop runs, and menus read back with their submenus.
#include "host/SettingsFolder.h"
#include "ui/testing/HomeGuard.h"
#include "ui/testing/MenuItems.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/ScriptedUiServices.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop::testing {
namespace {

// Each edit must show up as a change of the watched folder itself, even when only the file inside
// it was touched.
TEST(HomeGuard, SeesAFileWrittenChangedOrRemovedInAWatchedFolder)
{
    TempDataFolder data;
    const auto watched = data.Folder().getChildFile("Kestrune");
    const auto file = watched.getChildFile("midi-settings.xml");
    // The edits build on one another: the folder is made, then the file in it is written, changed
    // and deleted. Keep this order, since each step needs the state the one before it left.
    const std::function<void()> edits[] = {
        [&] { watched.createDirectory(); },
        [&] { file.replaceWithText("<MidiSettings/>"); },
        [&] { file.replaceWithText("<MidiSettings channel=\"3\"/>"); },
        [&] { file.deleteFile(); },
    };
    for (const auto& edit : edits) {
        // A new guard in each pass starts from the result of the earlier edits, so the empty check
        // holds in all four passes and the change reported afterwards belongs to this edit alone.
        HomeGuard guard({watched});
        EXPECT_TRUE(guard.Changes().isEmpty());
        edit();
        EXPECT_TRUE(guard.Changes().contains(watched.getFullPathName()));
    }
}

TEST(HomeGuard, WatchesTheUserFoldersUnderHome)
{
    const auto home = juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));
    for (const auto& folder : HomeGuard::UserFolders())
        EXPECT_TRUE(folder.isAChildOf(home)) << folder.getFullPathName();
}

// Run only by the test below, in a child process: it loses the temp settings folder.
TEST(HomeGuardProbe, DISABLED_ClearsTheSettingsOverride) { SetSettingsFolderOverride({}); }

TEST(HomeGuard, FailsATestThatLeavesTheSettingsFolderInHome)
{
    juce::ChildProcess child;
    // The probe's DISABLED_ prefix keeps it out of a normal run, so the child needs the first
    // flag. The filter limits the child to the probe; without it the child would run this test too
    // and start further children.
    ASSERT_TRUE(child.start(juce::StringArray{
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=HomeGuardProbe.*"}));
    // Reading to the end first drains the pipe, so a child with much output can't block on a full
    // one while the parent waits.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(30000)); // the exit code reads 0 until then
    EXPECT_NE(child.getExitCode(), 0u);
    EXPECT_TRUE(output.contains("this test would write into HOME")) << output;
}

TEST(ScriptedUiServices, AnswersOnlyWhenTheMessageLoopRuns)
{
    ScriptedUiServices desktop;
    desktop.menuAnswers = {7};
    desktop.fileAnswers = {juce::File("/tmp/a.kestrune")};
    desktop.textAnswers = {std::nullopt};
    // The start values differ from the expected results: -1 is neither the answered 7 nor the 0 of
    // a dismissed menu, and ok is true because the cancelled dialog has to turn it false.
    int chosen = -1;
    juce::File file;
    bool ok = true;

    juce::PopupMenu sub;
    sub.addItem(8, "1/4", false, true);
    juce::PopupMenu menu;
    menu.addItem(7, "FREE / seconds or Hz");
    menu.addSubMenu("STRAIGHT", sub);
    CurrentUiServices().ShowMenuAsync(menu, {}, [&](int id) { chosen = id; });
    CurrentUiServices().ChooseFile({true, "Save", "*.kestrune", {}}, [&](juce::File f) { file = f; });
    CurrentUiServices().ShowTextDialog("Rename", "", "old", [&](bool accepted, juce::String) { ok = accepted; });
    EXPECT_EQ(chosen, -1);
    PumpMessages();
    EXPECT_EQ(chosen, 7);
    EXPECT_EQ(file, juce::File("/tmp/a.kestrune"));
    EXPECT_FALSE(ok);

    ASSERT_EQ(desktop.menusShown.size(), 1u);
    // Id 8 exists only in the submenu, so a hit proves that the search goes below the top level.
    const auto* entry = FindMenuEntry(desktop.menusShown[0], 8);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, "1/4");
    EXPECT_FALSE(entry->enabled);
    EXPECT_TRUE(entry->ticked);
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    EXPECT_TRUE(desktop.fileRequests[0].save);

    CurrentUiServices().ShowMenuAsync(menu, {}, [&](int id) { chosen = id; });
    PumpMessages();
    EXPECT_EQ(chosen, 0) << "with no answer left the menu is dismissed";
}

} // namespace
} // namespace kestrune::desktop::testing
