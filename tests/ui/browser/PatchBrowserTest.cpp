/*
 * Drives a patch browser through its own components: the tests click rows and buttons, pump
 * messages, then read the status line, the tag filter and the visible view. The browser's timer is
 * the common signal, because it runs while a scan or a read is pending and has stopped once the
 * result is shown. The scan is a function handed to the constructor, so a test can count the
 * calls, make a later one fail or hold one open. Checks of a pending state come before the next
 * pump, since pumping may deliver the result.
 */
#include "io/FactoryBank.h"
#include "io/core/OperationCancelled.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/ScriptedUiServices.h"
#include "ui/testing/SyntheticMouse.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrune::desktop {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(PatchBrowser, ReadsTagsAtStartThenInvitesAClick)
{
    LibraryTree tree;
    tree.Patch("one.kestrune", "bass");
    PatchBrowser browser(ScanningFirst(tree.Root()));
    EXPECT_EQ(browser.getComponentID(), "patch-browser");
    // No message has been pumped since construction, so the timer has had no chance to deliver a
    // result, however fast the scan was.
    EXPECT_EQ(Status(browser), "READING PATCH TAGS...");
    EXPECT_TRUE(browser.isTimerRunning());
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    EXPECT_EQ(Status(browser), "CLICK TO LOAD / RIGHT-CLICK PATCH TO TAG");
    EXPECT_EQ(FolderName(browser), juce::String(tree.Root().filename().string()));
    EXPECT_NE(FindById(browser, "browser-files"), nullptr);
    EXPECT_NE(FindById(browser, "browser-save-preset"), nullptr);
}

TEST(PatchBrowser, FoldersTooDeepAreReported)
{
    LibraryTree tree;
    // The loop appends L2 to L66, which makes one chain of 66 folders below the root.
    std::string path = "L1";
    for (int level = 2; level <= 66; ++level)
        path += "/L" + std::to_string(level);
    tree.Folder(path);
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    EXPECT_EQ(Status(scanned.browser),
              "Some folders are too deeply nested.\nChoose a deeper folder to include them.");
}

TEST(PatchBrowser, ATagShowsEveryMatchOfEverySubfolder)
{
    LibraryTree tree;
    tree.Patch("a.kestrune", "bass");
    tree.Patch("sub/b.kestrune", "bass, pad");
    tree.Patch("sub/deeper/c.kestrune", "bass");
    tree.Patch("d.kestrune", "pad");
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    auto& browser = scanned.browser;
    auto& filter = TagFilterBox(browser);
    // Four patches carry two distinct tags, so the filter holds ALL TAGS plus two entries; bass is
    // listed once although three patches have it.
    ASSERT_EQ(filter.getNumItems(), 3);
    EXPECT_EQ(filter.getItemText(0), "ALL TAGS");
    EXPECT_EQ(filter.getItemText(1), "bass");
    EXPECT_EQ(filter.getItemText(2), "pad");
    EXPECT_TRUE(Tree(browser).isVisible());

    ChooseTag(browser, "bass");
    // The matches are a, sub/b and sub/deeper/c, at three different depths; d has only pad and
    // stays out.
    EXPECT_EQ(Status(browser), "3 MATCHES / INCLUDING SUBFOLDERS");
    EXPECT_TRUE(List(browser).isVisible());
    EXPECT_FALSE(Tree(browser).isVisible());
    EXPECT_EQ(browser.getNumRows(), 3);

    ChooseTag(browser, "ALL TAGS");
    EXPECT_TRUE(Tree(browser).isVisible());
    EXPECT_EQ(Status(browser), "CLICK TO LOAD / RIGHT-CLICK PATCH TO TAG");
}

TEST(PatchBrowser, FactorySoundsAreAlwaysAListAndKeepASharedTag)
{
    LibraryTree tree;
    tree.Patch("a.kestrune", "bass");
    tree.Patch("b.kestrune", "mine-only");
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    auto& browser = scanned.browser;
    const auto sounds = io::CollectFactorySounds();
    browser.SetFactorySounds(sounds);
    // No row has the index -1, so the value changes only if the callback really runs.
    int chosen = -1;
    browser.onFactorySoundChosen = [&](int index) { chosen = index; };

    // Chosen while the user's own folder is shown, so that the switch to the factory sounds has a
    // selection to carry over.
    ChooseTag(browser, "bass");
    LocationBox(browser).setSelectedId(2, juce::sendNotificationSync);
    EXPECT_TRUE(List(browser).isVisible());
    EXPECT_FALSE(Button(browser, "TAGS...").isEnabled());
    EXPECT_FALSE(FindById(browser, "browser-files")->isVisible());
    EXPECT_EQ(TagFilterBox(browser).getText(), "bass"); // the factory sounds have it too
    // The carried-over tag still narrows the list, so it is cleared before the status is compared
    // with the full count.
    ChooseTag(browser, "ALL TAGS");
    EXPECT_EQ(Status(browser), juce::String(static_cast<int>(sounds.size())) + " SOUNDS / CLICK TO LOAD");
    // Pins the size of the bank: adding or removing a factory sound means changing this number
    // too.
    EXPECT_EQ(sounds.size(), 51u);

    ClickRow(browser, 1);
    EXPECT_EQ(chosen, 1);
    ClickRow(browser, 2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(chosen, 1); // a right click on a factory row does nothing

    // The own folder has to come back first, because mine-only comes from b.kestrune and is
    // offered only with that folder's tags.
    LocationBox(browser).setSelectedId(1, juce::sendNotificationSync);
    ChooseTag(browser, "mine-only");
    LocationBox(browser).setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(TagFilterBox(browser).getSelectedId(), 1); // not a factory tag: ALL TAGS
}

TEST(PatchBrowser, TwoQuickClicksDeliverOnlyTheSecondDocument)
{
    LibraryTree tree;
    tree.Patch("first.kestrune", "one");
    tree.Patch("second.kestrune", "two");
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    auto& browser = scanned.browser;
    std::vector<juce::String> loaded;
    std::vector<std::vector<std::string>> tags;
    int starts = 0;
    browser.onLoadStarted = [&] { ++starts; };
    browser.onPatchLoaded = [&](const juce::File& file, const io::PatchDocument& document) {
        loaded.push_back(file.getFileName());
        tags.push_back(document.tags);
    };

    ClickRow(browser, 0);
    EXPECT_EQ(Status(browser), "READING / first.kestrune");
    // Clicked without pumping in between, so the first read is started but cannot have been
    // delivered yet. Both clicks are announced through onLoadStarted; only the delivery of the
    // first is dropped.
    ClickRow(browser, 1);
    EXPECT_EQ(Status(browser), "READING / second.kestrune");
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    // Pumps on after the timer has stopped, to give a late delivery of the first file the chance
    // to show up before the lists are compared.
    PumpMessages(60);
    // File name and tags are recorded separately, so pairing the second file with the first file's
    // document would fail as well.
    EXPECT_EQ(loaded, std::vector<juce::String>{"second.kestrune"});
    EXPECT_EQ(tags, std::vector<std::vector<std::string>>{{"two"}});
    EXPECT_FALSE(browser.isTimerRunning());
}

TEST(PatchBrowser, ReadErrorsAndCancelledReadsAreShown)
{
    LibraryTree tree;
    const fs::path bad = tree.File("bad.kestrune", "not a patch at all");
    tree.Patch("good.kestrune");
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    auto& browser = scanned.browser;
    int loads = 0;
    int closes = 0;
    browser.onPatchLoaded = [&](const juce::File&, const io::PatchDocument&) { ++loads; };
    browser.onClose = [&] { ++closes; };

    // Row 0 is bad.kestrune and row 1 is good.kestrune.
    ClickRow(browser, 0);
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    EXPECT_EQ(Status(browser), "OPEN ERROR / not a Kestrune patch");

    ClickRow(browser, 1);
    // Calls the handler directly, since triggerClick only posts a message and pumping for it could
    // let the read finish first.
    Button(browser, "X").onClick(); // at once: the read must still be pending
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Status(browser), "READ CANCELLED");
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    // The cancelled file is a readable patch, so a count of 0 comes from the cancellation and not
    // from a second read error.
    EXPECT_EQ(loads, 0);
}

TEST(PatchBrowser, AFailedScanKeepsThePreviousRows)
{
    LibraryTree tree;
    tree.Patch("kept.kestrune", "bass");
    // Shared ownership keeps the counter alive for as long as the browser holds the scan function,
    // and it is atomic because scans run off the test's thread.
    auto calls = std::make_shared<std::atomic<int>>(0);
    ScannedBrowser scanned([root = tree.Root(), calls](const juce::File&, bool remember, std::stop_token stop) {
        // fetch_add returns the count before the increment: the first scan sees 0 and reads the
        // real folder, a later one sees 1 or more and is sent to a folder that does not exist.
        if (calls->fetch_add(1) > 0)
            return BuildBrowserIndex(ToFile(root / "gone"), remember, stop);
        return BuildBrowserIndex(ToFile(root), remember, stop);
    });
    auto& browser = scanned.browser;
    Button(browser, "REFRESH").triggerClick();
    // triggerClick posts the click as a message, so the refresh starts only when messages are
    // pumped.
    PumpMessages(0);
    EXPECT_EQ(Status(browser), "READING PATCH TAGS...");
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    EXPECT_EQ(Status(browser), "FOLDER ERROR / Folder is unavailable");
    // Still ALL TAGS and bass, and below still the one patch in the tree: the failed scan replaced
    // the status text but not the index.
    EXPECT_EQ(TagFilterBox(browser).getNumItems(), 2);
    ASSERT_NE(Tree(browser).getRootItem(), nullptr);
    EXPECT_EQ(Tree(browser).getRootItem()->getNumSubItems(), 1);
}

TEST(PatchBrowser, RefreshDuringAScanReplacesIt)
{
    LibraryTree tree;
    tree.Patch("only.kestrune", "bass");
    // Written by the scanning thread and read by the test's thread, hence the atomics.
    struct Calls {
        std::atomic<int> count{0};
        std::atomic<bool> firstStopped{false};
    };
    auto calls = std::make_shared<Calls>();
    PatchBrowser browser([root = tree.Root(), calls](const juce::File&, bool remember, std::stop_token stop) {
        if (calls->count.fetch_add(1) == 0) {
            // Holds the first scan open until it is told to stop. The limit of 5000 waits makes a
            // missing stop request end in failed checks instead of a test that hangs.
            for (int ms = 0; ms < 5000 && !stop.stop_requested(); ++ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Recorded before the next line, which leaves the function by an exception when a stop
            // was requested.
            calls->firstStopped = stop.stop_requested();
            core::ThrowIfCancelled(stop);
            return BrowserIndex{}; // a scan nobody stopped: shown as an empty root
        }
        return BuildBrowserIndex(ToFile(root), remember, stop);
    });
    browser.setSize(300, 640);
    // Waits until the first scan is really running; an earlier refresh might replace a scan that
    // had not begun, and firstStopped would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return calls->count == 1; }));
    Button(browser, "REFRESH").onClick();
    EXPECT_EQ(Status(browser), "READING PATCH TAGS...");
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    EXPECT_TRUE(calls->firstStopped);
    EXPECT_EQ(calls->count, 2);
    EXPECT_EQ(Status(browser), "CLICK TO LOAD / RIGHT-CLICK PATCH TO TAG");
    EXPECT_EQ(TagFilterBox(browser).getItemText(1), "bass");
}

TEST(PatchBrowser, ChoosingAFolderShowsItAtOnceScansItAndRemembersIt)
{
    // Constructed before the browser and destroyed after it, so it covers the whole time in which
    // the browser may write its folder setting.
    TempDataFolder data;
    LibraryTree tree;
    tree.Patch("start/old.kestrune");
    const fs::path chosen = tree.Folder("chosen");
    tree.Patch("chosen/new.kestrune", "fresh");
    ScannedBrowser scanned(ScanningFirst(tree.Root() / "start"));
    auto& browser = scanned.browser;
    ScriptedUiServices desktop;
    // Queued before the button is pressed, because the scripted desktop takes its answer from this
    // list when the folder request arrives.
    desktop.fileAnswers.push_back(ToFile(chosen));

    LocationBox(browser).setSelectedId(2, juce::sendNotificationSync);
    LocationBox(browser).setSelectedId(1, juce::sendNotificationSync);
    FindAs<juce::TextButton>(browser, "browser-files")->triggerClick();
    PumpMessages(0);
    EXPECT_EQ(FindAs<juce::TextButton>(browser, "browser-files")->getButtonText(), "FILES / FOLDERS  -");
    EXPECT_TRUE(Button(browser, "FOLDER...").isVisible());
    Button(browser, "FOLDER...").triggerClick();
    // Stops pumping as soon as the name changes. Pumping longer could finish the scan, and the
    // checks below need the moment before that. A timeout shows up in the name check.
    PumpUntil([&] { return FolderName(browser) == "chosen"; });
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    EXPECT_TRUE(desktop.fileRequests[0].folder);
    EXPECT_EQ(desktop.fileRequests[0].title, "Choose your patches folder");
    EXPECT_EQ(FolderName(browser), "chosen");
    EXPECT_EQ(Status(browser), "READING PATCH TAGS...");
    EXPECT_EQ(Tree(browser).getRootItem()->getNumSubItems(), 0); // the empty folder, shown at once

    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    // Only new.kestrune lies in the chosen folder; start/old.kestrune is outside it and must be
    // gone from the tree.
    EXPECT_EQ(Tree(browser).getRootItem()->getNumSubItems(), 1);
    EXPECT_EQ(TagFilterBox(browser).getItemText(1), "fresh");
    EXPECT_EQ(BrowserFolderSettingsFile().loadFileAsString(), juce::String(chosen.string()));
}

} // namespace
} // namespace kestrune::desktop
