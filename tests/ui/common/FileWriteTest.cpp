// The desktop's file replacement: whole new content or nothing, never a temp file left behind.
#include "ui/common/UiServices.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kestrune::desktop {
namespace {

// Writes through JuceUiServices::WriteFileAtomically into real temporary folders, then reads the
// disk back. Successful replacements run from a table, followed by a path that cannot be written;
// the second test covers a symbolic link and the permission bits.
TEST(WriteFileAtomically, ReplacesTheWholeFileOrLeavesItAsItWas)
{
    struct Row {
        const char* what;
        const char* before; // nullptr: no file
        juce::MemoryBlock bytes;
        bool ok;
    };
    const Row rows[] = {
        {"new file", nullptr, juce::MemoryBlock("obsidian", 8), true},
        {"longer file replaced by shorter", "graphite and more", juce::MemoryBlock("silver", 6), true},
        {"empty content", "graphite", juce::MemoryBlock(), true},
    };
    JuceUiServices desktop;
    for (const auto& row : rows) {
        // A new folder for each row, so the count of one file at the end means the target alone
        // remains.
        testing::TempDataFolder data;
        const auto file = data.File("surface-theme.txt");
        if (row.before != nullptr) {
            ASSERT_TRUE(file.replaceWithText(row.before));
        }
        EXPECT_EQ(desktop.WriteFileAtomically(file, row.bytes), row.ok) << row.what;
        juce::MemoryBlock after;
        // For empty content the result of the load is not held against the row; the checks below
        // still require an existing file with no bytes.
        EXPECT_TRUE(file.loadFileAsData(after) || row.bytes.isEmpty()) << row.what;
        EXPECT_TRUE(file.existsAsFile()) << row.what;
        EXPECT_EQ(after, row.bytes) << row.what;
        EXPECT_EQ(data.Folder().getNumberOfChildFiles(juce::File::findFiles), 1) << row.what;
    }

    testing::TempDataFolder data;
    const auto blocker = data.File("not-a-folder");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    // The parent is a regular file, so nothing can be created under it. The call must report false
    // and leave that file's content alone.
    EXPECT_FALSE(desktop.WriteFileAtomically(blocker.getChildFile("a.txt"), juce::MemoryBlock("a", 1)));
    EXPECT_EQ(blocker.loadFileAsString(), "x");
}

TEST(WriteFileAtomically, KeepsALinkAndTheFileMode)
{
    JuceUiServices desktop;
    testing::TempDataFolder data;
    const auto target = data.File("real.kestrune");
    ASSERT_TRUE(target.replaceWithText("old"));
    // 0600 is narrower than the mode a new file usually gets, so a replacement that did not copy
    // the mode would show.
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = data.File("link.kestrune");
    ASSERT_TRUE(target.createSymbolicLink(link, true));

    // Replacing the link's own path would turn it into a plain file and leave the target at "old".
    ASSERT_TRUE(desktop.WriteFileAtomically(link, juce::MemoryBlock("new", 3)));

    EXPECT_TRUE(link.isSymbolicLink());
    EXPECT_EQ(target.loadFileAsString(), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

} // namespace
} // namespace kestrune::desktop
