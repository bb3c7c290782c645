// The theme setting on disk and the colours each theme gives.
#include "host/SettingsFolder.h"
#include "ui/common/SurfaceTheme.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/ScriptedUiServices.h"
#include "ui/testing/TempDataFolder.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune::desktop {
namespace {

using testing::TempDataFolder;

using test::ThemeScope;

// Writes up to the first zero byte and adds no terminator or newline. The ASSERT leaves only this
// helper, so a caller carries on after a failed open.
void WriteBytes(const juce::File& file, const char* bytes)
{
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    out.write(bytes, std::strlen(bytes));
}

// Compares raw bytes, so a stray newline or byte order mark would show. A missing file gives an
// empty block.
juce::MemoryBlock Bytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

TEST(SurfaceThemeFile, ReadsObsidianOnlyForThatWordTrimmedInAnyCase)
{
    struct Row {
        const char* content; // nullptr: no file
        SurfaceTheme expected;
    };
    const Row rows[] = {
        {nullptr, SurfaceTheme::Graphite},
        {"", SurfaceTheme::Graphite},
        {"obsidian", SurfaceTheme::Obsidian},
        {" Obsidian ", SurfaceTheme::Obsidian},
        {"  OBSIDIAN\r\n", SurfaceTheme::Obsidian},
        {"silver", SurfaceTheme::Graphite},
        {"graphite", SurfaceTheme::Graphite},
        {"obsidian!", SurfaceTheme::Graphite},
        {"\x01\xff garbage", SurfaceTheme::Graphite},
    };
    for (const auto& row : rows) {
        // A new folder for every row, so the nullptr row really finds no file and no row reads the
        // content of the one before.
        TempDataFolder data;
        if (row.content != nullptr)
            WriteBytes(data.File("surface-theme.txt"), row.content);
        EXPECT_EQ(ReadSurfaceThemeSetting(), row.expected) << (row.content ? row.content : "(no file)");
    }
}

TEST(SurfaceThemeFile, SettingWritesTheBareWordAndCreatesTheFolder)
{
    TempDataFolder data;
    // Two levels that do not exist yet, so the write has to create the whole path.
    const auto nested = data.Folder().getChildFile("not-yet").getChildFile("Kestrune");
    SetSettingsFolderOverride(nested); // TempDataFolder restores the run's folder afterwards
    ThemeScope keep(CurrentSurfaceTheme());

    SetSurfaceTheme(SurfaceTheme::Obsidian);
    const auto file = nested.getChildFile("surface-theme.txt");
    ASSERT_TRUE(file.existsAsFile());
    // Exactly eight bytes, with no line end, although reading accepts surrounding blanks.
    EXPECT_EQ(Bytes(file), juce::MemoryBlock("obsidian", 8));
    EXPECT_EQ(CurrentSurfaceTheme(), SurfaceTheme::Obsidian);
    EXPECT_EQ(ReadSurfaceThemeSetting(), SurfaceTheme::Obsidian);

    SetSurfaceTheme(SurfaceTheme::Graphite);
    EXPECT_EQ(Bytes(file), juce::MemoryBlock("graphite", 8));
    SetSurfaceTheme(static_cast<SurfaceTheme>(9)); // any other value is written as graphite
    EXPECT_EQ(Bytes(file), juce::MemoryBlock("graphite", 8));
    // Counted after three writes to the same setting, so anything left by replacing an existing
    // file would be seen.
    EXPECT_EQ(file.getParentDirectory().findChildFiles(juce::File::findFiles, false).size(), 1)
        << "no temporary file is left beside the setting";
}

TEST(SurfaceThemeFile, AFailedWriteKeepsTheOldFileAndStillSwitchesTheTheme)
{
    TempDataFolder data;
    ThemeScope keep(SurfaceTheme::Graphite);
    // Puts a good file in place first. The scripted services come after it, so the one failing
    // write hits the switch to obsidian and not this one.
    SetSurfaceTheme(SurfaceTheme::Graphite);
    testing::ScriptedUiServices desktop;
    desktop.failWrites = 1;

    SetSurfaceTheme(SurfaceTheme::Obsidian);
    // The running theme and the file now disagree: the session shows obsidian while the disk still
    // says graphite.
    EXPECT_EQ(CurrentSurfaceTheme(), SurfaceTheme::Obsidian);
    EXPECT_EQ(Bytes(data.File("surface-theme.txt")), juce::MemoryBlock("graphite", 8));
}

TEST(SurfaceThemeNames, NameEveryValueAndParseOnlyTheChoosableTwo)
{
    EXPECT_EQ(SurfaceThemeName(SurfaceTheme::Silver), "silver");
    EXPECT_EQ(SurfaceThemeName(SurfaceTheme::Graphite), "graphite");
    EXPECT_EQ(SurfaceThemeName(SurfaceTheme::Obsidian), "obsidian");
    EXPECT_EQ(SurfaceThemeName(static_cast<SurfaceTheme>(3)), "graphite");
    // Silver has a name but does not survive the round trip: parsing "silver" falls back to
    // graphite, as it does when the setting is read from disk.
    EXPECT_EQ(ParseSurfaceTheme(SurfaceThemeName(SurfaceTheme::Silver)), SurfaceTheme::Graphite);
    EXPECT_EQ(ParseSurfaceTheme(SurfaceThemeName(SurfaceTheme::Obsidian)), SurfaceTheme::Obsidian);
}

} // namespace
} // namespace kestrune::desktop
