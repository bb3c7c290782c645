/*
 * Swaps HOME for a fresh temporary folder while a TempHome lives and restores it on destruction,
 * so tests read and write settings there.
 */
#include "MidiTestSupport.h"

#include "host/MidiSettingsFile.h"
#include "host/SettingsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop::test {

TempHome::TempHome()
{
    folder_ = juce::File::createTempFile("home");
    folder_.createDirectory();
    // The text getenv returns may change once setenv runs, so it is copied first.
    if (const char* home = std::getenv("HOME")) {
        previousHome_ = home;
        hadHome_ = true;
    }
    setenv("HOME", folder_.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(GetSettingsFolderOverride(), juce::File());
    EXPECT_TRUE(SettingsFile().isAChildOf(folder_));
}

TempHome::~TempHome()
{
    // A HOME that was unset is removed again, not left behind as an empty string.
    if (hadHome_)
        setenv("HOME", previousHome_.c_str(), 1);
    else
        unsetenv("HOME");
    folder_.deleteRecursively();
}

juce::File TempHome::SettingsFile() const { return GetSettingsFolder().getChildFile(kMidiSettingsFileName); }

void TempHome::WriteSettings(const juce::String& text) const
{
    ASSERT_TRUE(SettingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(SettingsFile().replaceWithText(text));
}

} // namespace kestrune::desktop::test
