// The header's sound menu: factory sounds under their collection headings, the saved sounds
// of "MY PRESETS" newest first, then the save item; the saved list as the locations file keeps it.
#include "host/SectionPresets.h"
#include "ui/main/SoundMenu.h"
#include "ui/testing/MenuItems.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// One menu row as text: "# heading", "---", or "<id> <text>".
std::vector<std::string> Rows(juce::ComboBox& menu)
{
    std::vector<std::string> rows;
    for (const auto& entry : testing::MenuItems(*menu.getRootMenu())) {
        if (entry.separator)
            rows.push_back("---");
        else if (entry.sectionHeader)
            rows.push_back("# " + entry.text.toStdString());
        else
            rows.push_back(std::to_string(entry.itemId) + " " + entry.text.toStdString());
    }
    return rows;
}

io::FactorySound Sound(std::string name, std::string_view collection)
{
    io::FactorySound sound;
    sound.name = std::move(name);
    sound.collection = collection;
    return sound;
}

TEST(SoundMenu, FactoryHeadingsThenTwoSavedSoundsNewestFirstThenTheSaveItem)
{
    testing::TempDataFolder data;
    const auto saved = [&](const juce::String& name) {
        const auto file = data.File("songs").getChildFile(name);
        EXPECT_TRUE(file.create().wasOk());
        return file;
    };
    const auto first = saved("Warm Pad.kestrune"), second = saved("Bass Two.KESTRUNE");
    AddPresetLocation("Sounds", first);
    AddPresetLocation("Sounds", saved("notes.txt")); // only patch files are ever opened from the menu
    AddPresetLocation("Sounds", second);

    const std::vector<io::FactorySound> factory{Sound("One", "BANK"), Sound("Two", "BANK"), Sound("Three", "FM"),
                                                Sound("Four", ""), Sound("Five", "BANK")};
    juce::ComboBox menu;
    FillSoundMenu(menu, factory, UserSoundFiles());
    const std::vector<std::string> expected{
        "# BANK", "1 One", "2 Two", "# FM", "3 Three", "4 Four", "# BANK", "5 Five",
        "# MY PRESETS", "1000 Bass Two", "1001 Warm Pad", "---", "10000 Save as new sound preset..."};
    EXPECT_EQ(Rows(menu), expected);

    // Filled again with no saved sounds, the save item follows the factory sounds at once.
    FillSoundMenu(menu, {Sound("One", "BANK")}, {});
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"# BANK", "1 One", "---", "10000 Save as new sound preset..."}));
}

} // namespace
} // namespace kestrune::desktop
