// The settings folder: the override when set, else "Kestrune" in HOME's application-data folder,
// never created by asking for it.
#include "host/SettingsFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

TEST(SettingsFolder, IsTheOverrideWhenSetElseKestruneUnderHomeConfig)
{
    const auto before = GetSettingsFolderOverride();
    const auto home = juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));
    ASSERT_TRUE(home.getFullPathName().isNotEmpty());

    SetSettingsFolderOverride({});
    const auto standard = GetSettingsFolder();
    EXPECT_EQ(standard, home.getChildFile(".config/Kestrune"));

    juce::TemporaryFile temp;
    const auto chosen = temp.getFile().getChildFile("data");
    SetSettingsFolderOverride(chosen);
    EXPECT_EQ(GetSettingsFolder(), chosen);
    EXPECT_FALSE(chosen.exists()) << "asking for the folder does not create it";

    SetSettingsFolderOverride({});
    EXPECT_EQ(GetSettingsFolder(), standard);
    SetSettingsFolderOverride(before);
}

} // namespace
} // namespace kestrune::desktop
