// "visual-detail-v1.txt": the mode a file holds, whatever its text.
#include "ui/main/VisualDetailFile.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Checks how text becomes a detail mode from 0 to 2, first through the parser and then through a
// file in a temporary folder, where a missing file gives 0.
TEST(VisualDetailFile, TextAndFileToMode)
{
    struct Row {
        const char* text;
        int mode;
    };
    // Numbers are clamped, so 7 gives 2 and -1 gives 0, and a trailing line end is ignored.
    for (const Row row : {Row{"0", 0}, {"1", 1}, {"2", 2}, {"7", 2}, {"-1", 0}, {"garbage", 0}, {"", 0}, {"1\r\n", 1}}) {
        EXPECT_EQ(ParseVisualDetailMode(row.text), row.mode) << row.text;
    }

    const juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_EQ(ReadVisualDetailMode(folder), 0) << "missing file";
    ASSERT_TRUE(folder.getChildFile(kVisualDetailFileName).replaceWithText("7"));
    EXPECT_EQ(ReadVisualDetailMode(folder), 2);
    ASSERT_TRUE(folder.getChildFile(kVisualDetailFileName).replaceWithText("garbage"));
    EXPECT_EQ(ReadVisualDetailMode(folder), 0);
    // A single 1 would give mode 1, so the 0 here comes from the length.
    ASSERT_TRUE(folder.getChildFile(kVisualDetailFileName).replaceWithText(juce::String::repeatedString("1", 5000)));
    EXPECT_EQ(ReadVisualDetailMode(folder), 0) << "a file far too long for a digit";
    folder.deleteRecursively();
}

} // namespace
} // namespace kestrune::desktop
