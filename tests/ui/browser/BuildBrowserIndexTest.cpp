/*
 * Checks which folder BuildBrowserIndex scans and when it writes the settings file that remembers
 * it. An empty request falls back on that file and then on the documents folder, so the tests
 * redirect HOME and use a temporary data folder. Failed and stopped scans must leave the settings
 * as they were.
 */
#include "io/core/OperationCancelled.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// HOME pointed at a folder of the test's own (the documents folder follows it), put back after.
class ScopedHome {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive the change.
    explicit ScopedHome(const fs::path& home) : previous(std::getenv("HOME") ? std::getenv("HOME") : "")
    {
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() { setenv("HOME", previous.c_str(), 1); }

private:
    std::string previous;
};

// Which folder an empty request scans, by what the settings file holds.
TEST(BuildBrowserIndex, TheRememberedFolderOrTheDocumentsFolder)
{
    TempDataFolder data;
    LibraryTree tree;
    const fs::path documents = tree.Folder("home/Documents");
    const fs::path sounds = tree.Folder("Sounds");
    // Declared after the tree, so HOME is put back before the temporary folders go away.
    ScopedHome home(tree.Root() / "home");
    const struct {
        const char* name;
        std::optional<std::string> settings;
        fs::path scanned;
    } cases[] = {
        {"no settings file", std::nullopt, documents},
        {"spaces and a line break", "  " + sounds.string() + " \r\n", sounds},
        {"a deleted folder", (tree.Root() / "deleted").string(), documents},
        {"a relative path", "Sounds", documents},
        {"empty", "", documents},
    };
    for (const auto& c : cases) {
        // Each case starts without the file, so nothing carries over from the case before.
        BrowserFolderSettingsFile().deleteFile();
        if (c.settings)
            BrowserFolderSettingsFile().replaceWithText(juce::String::fromUTF8(c.settings->c_str()));
        const BrowserIndex index = BuildBrowserIndex({}, false, {});
        EXPECT_EQ(index.root, c.scanned) << c.name;
        // The stored text must come back unchanged, spaces and line break included: reading
        // tolerates them but does not rewrite the file.
        if (c.settings)
            EXPECT_EQ(BrowserFolderSettingsFile().loadFileAsString().toStdString(), *c.settings) << c.name;
        else
            EXPECT_FALSE(BrowserFolderSettingsFile().exists()) << c.name;
    }
}

TEST(BuildBrowserIndex, AMissingDocumentsFolderOrAGivenFolderThatWentIsUnavailable)
{
    TempDataFolder data;
    LibraryTree tree;
    ScopedHome home(tree.Folder("fresh-account"));
    // The empty request ends at a documents folder that was not created under the new home; the
    // second names a folder that does not exist.
    for (const juce::File& folder : {juce::File(), ToFile(tree.Root() / "gone")}) {
        try {
            BuildBrowserIndex(folder, true, {});
            ADD_FAILURE() << folder.getFullPathName();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Folder is unavailable");
        }
    }
    // Both calls asked to remember their folder, but a failed scan must not create the file.
    EXPECT_FALSE(BrowserFolderSettingsFile().exists());
}

TEST(BuildBrowserIndex, AScannedFolderIsRememberedWithoutALineBreak)
{
    TempDataFolder data;
    LibraryTree tree;
    const fs::path chosen = tree.Folder("chosen");
    data.Folder().deleteRecursively(); // created again for the file
    BuildBrowserIndex(ToFile(chosen), true, {});
    EXPECT_EQ(BrowserFolderSettingsFile().loadFileAsString(), juce::String(chosen.string()));
    // With remembering off, scanning another folder keeps the earlier choice.
    BuildBrowserIndex(ToFile(tree.Root()), false, {});
    EXPECT_EQ(BrowserFolderSettingsFile().loadFileAsString(), juce::String(chosen.string()));
}

TEST(BuildBrowserIndex, AStopDuringTheWalkLeavesTheSettingsFileAlone)
{
    TempDataFolder data;
    LibraryTree tree;
    // Counting from 1000 gives f1000 to f1299, names of equal length whose alphabetical order is
    // also their numeric order; the watched f1299 is the last.
    for (int i = 0; i < 300; ++i)
        tree.Patch(std::string("f") + std::to_string(1000 + i) + "/p.kestrune", "x");
    BrowserFolderSettingsFile().replaceWithText("/before");
    std::stop_source source;
    StopWhenOpened watch(tree.Root() / "f1299", source);
    // Remembering is on here, so a scan that ran to its end would have replaced "/before".
    EXPECT_THROW(BuildBrowserIndex(ToFile(tree.Root()), true, source.get_token()), core::OperationCancelled);
    EXPECT_EQ(BrowserFolderSettingsFile().loadFileAsString(), "/before");
}

} // namespace
} // namespace kestrune::desktop
