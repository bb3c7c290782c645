// The layout settings files in a real folder: what each text gives back, the older sizes file,
// and a round trip.
#include "ui/main/LayoutSettingsFiles.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Gives each test a real folder that exists before the body runs and is deleted with its contents
// afterwards.
class LayoutSettingsFiles : public ::testing::Test {
protected:
    LayoutSettingsFiles()
        // A name of its own: ctest runs each case in its own process, side by side.
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("kestrune-layout-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~LayoutSettingsFiles() override { folder.deleteRecursively(); }

    // A failed assertion leaves this helper but not the test that called it; the failure is still
    // recorded.
    void Put(const char* name, const juce::String& text) { ASSERT_TRUE(folder.getChildFile(name).replaceWithText(text)); }
    // Deleting removes the folder itself, so it has to be created again before the next write.
    void Clear() { folder.deleteRecursively(), folder.createDirectory(); }

    juce::File folder;
};

TEST_F(LayoutSettingsFiles, AnEmptyFolderGivesTheStartValues)
{
    const auto settings = ReadLayoutSettings(folder);
    EXPECT_EQ(settings.viewMode, 0);
    // Sizes and order are optional, so a caller can tell that nothing usable was saved from a
    // saved value that equals a default.
    EXPECT_FALSE(settings.sizes);
    EXPECT_EQ(settings.layoutFile, juce::File());
    EXPECT_FALSE(settings.inspectorOrder);
}

TEST_F(LayoutSettingsFiles, TheViewModeIsClampedAndAWordGivesZero)
{
    // The range is 0 to 5, so 9 gives 5 and -3 gives 0. Text that holds no number, empty text
    // included, also gives 0.
    for (const auto& [text, mode] : {std::pair<const char*, int>{"9", 5}, {"-3", 0}, {"woven", 0}, {"3", 3}, {"", 0}}) {
        SCOPED_TRACE(text);
        Put("layout-presentation-v1.txt", text);
        EXPECT_EQ(ReadLayoutSettings(folder).viewMode, mode);
    }
}

TEST_F(LayoutSettingsFiles, SizesAreClampedAndTheOlderFileIsConvertedWhenTheNewOneFallsShort)
{
    struct Row {
        const char* v2;
        const char* v1; // null: no older file
        std::optional<LayoutSizes> sizes;
    };
    // Three numbers in the new file win and are clamped: 40, 1000 and 100 become 80, 480 and 112.
    // With fewer, the older file is used if it has all three. Its key height is converted, and the
    // rows fit 1.5 times the old height less 69: 162 gives 174, 120 gives 111, and 400, clamped to
    // 320, gives 411. The other two sizes pass unchanged.
    const Row rows[] = {
        {"200 300 150\n", nullptr, LayoutSizes{200, 300, 150}},
        {"40 1000 100\n", nullptr, LayoutSizes{80, 480, 112}},
        {"200 300", "162 200 140", LayoutSizes{174, 200, 140}},
        {"200 300", "120 200 140", LayoutSizes{111, 200, 140}},
        {"", "400 200 140", LayoutSizes{411, 200, 140}}, // clamped to 320 before the conversion
        {"200 300", "162 200", std::nullopt},
        {"tall wide deep", nullptr, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v2);
        // An older file left by the previous row would otherwise supply sizes to a row that
        // expects none.
        Clear();
        Put("layout-sizes-v2.txt", row.v2);
        if (row.v1 != nullptr)
            Put("layout-sizes-v1.txt", row.v1);
        const auto sizes = ReadLayoutSettings(folder).sizes;
        // Ends the test on a mismatch, so row.sizes is known to hold a value wherever it is
        // dereferenced below.
        ASSERT_EQ(sizes.has_value(), row.sizes.has_value());
        if (sizes) {
            EXPECT_EQ(sizes->keyHeight, row.sizes->keyHeight);
            EXPECT_EQ(sizes->browserWidth, row.sizes->browserWidth);
            EXPECT_EQ(sizes->inspectorRowHeight, row.sizes->inspectorRowHeight);
        }
    }
}

TEST_F(LayoutSettingsFiles, OnlyAPermutationOfTheTwelveSlotsIsTakenAsTheOrder)
{
    const std::array<int, 12> reversed{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    struct Row {
        const char* text;
        bool taken;
    };
    // Stricter than ReadLayoutSizes, which takes a short order in part: here one bad entry rejects
    // the whole text. The trailing space is accepted because the writer leaves one.
    const Row rows[] = {
        {"11 10 9 8 7 6 5 4 3 2 1 0 ", true},
        {"11 10 9 8 7 6 5 4 3 2 1 1 ", false}, // repeated
        {"12 10 9 8 7 6 5 4 3 2 1 0 ", false}, // outside 0..11
        {"11 10 9 8 7 6 5 4 3 2 1", false},    // eleven
        {"11 10 9 8 7 x 5 4 3 2 1 0", false},  // stops at the word
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Put("layout-v1.txt", row.text);
        const auto order = ReadLayoutSettings(folder).inspectorOrder;
        ASSERT_EQ(order.has_value(), row.taken);
        if (order) {
            EXPECT_EQ(*order, reversed);
        }
    }
}

TEST_F(LayoutSettingsFiles, OnlyAnAbsolutePathBecomesTheLayoutFile)
{
    const juce::File missing = folder.getChildFile("gone.kestrune-layout");
    // The padding must be trimmed before the path is judged, or it would not compare equal to the
    // file.
    Put("layout-file-v1.txt", "  " + missing.getFullPathName() + "\n");
    EXPECT_EQ(ReadLayoutSettings(folder).layoutFile, missing); // missing, but named in full
    Put("layout-file-v1.txt", "layouts/mine.kestrune-layout");
    EXPECT_EQ(ReadLayoutSettings(folder).layoutFile, juce::File());
}

TEST_F(LayoutSettingsFiles, WhatIsWrittenReadsBack)
{
    const std::array<int, 12> order{3, 1, 2, 0, 4, 5, 6, 7, 8, 9, 11, 10};
    const juce::File layout = folder.getChildFile("Stage.kestrune-layout");
    const juce::File nested = folder.getChildFile("not-yet");
    // The folder does not exist yet, so writing has to create it.
    WriteLayoutSettings(nested, order, {300, 400, 200}, 4, layout);
    EXPECT_EQ(nested.getChildFile("layout-v1.txt").loadFileAsString(), "3 1 2 0 4 5 6 7 8 9 11 10 ");
    const auto settings = ReadLayoutSettings(nested);
    EXPECT_EQ(settings.viewMode, 4);
    ASSERT_TRUE(settings.sizes);
    EXPECT_EQ(settings.sizes->keyHeight, 300);
    EXPECT_EQ(settings.sizes->browserWidth, 400);
    EXPECT_EQ(settings.sizes->inspectorRowHeight, 200);
    EXPECT_EQ(settings.layoutFile, layout);
    EXPECT_EQ(settings.inspectorOrder, order);

    // Writing no layout file empties the old text, so the earlier path cannot come back on the
    // next read. It also puts the view mode back to 0.
    WriteLayoutSettings(nested, order, {}, 0, juce::File());
    EXPECT_EQ(nested.getChildFile("layout-file-v1.txt").loadFileAsString(), "");
    WriteWorkspaceMode(nested, false, 2);
    EXPECT_EQ(nested.getChildFile("workspace-mode-v1.txt").loadFileAsString(), "design");
    // The write before this stored 0, so the 2 can come just from WriteWorkspaceMode, which stores
    // the view mode next to the word for the mode.
    EXPECT_EQ(ReadLayoutSettings(nested).viewMode, 2);
}

} // namespace
} // namespace kestrune::desktop
