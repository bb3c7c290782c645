/*
 * Gives tests a throwaway settings folder by switching the settings override on construction and
 * back on destruction; nested objects must end in reverse order.
 */
#include "ui/testing/TempDataFolder.h"

#include "host/SettingsFolder.h"

namespace kestrune::desktop::testing {

juce::File TempDataRoot()
{
    // Static, so the random name is picked once and stays the same for the whole process.
    static const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("kestrune-ui-tests")
                                       .getChildFile("run-" + juce::Uuid().toString());
    return root;
}

TempDataFolder::TempDataFolder()
    : folder(TempDataRoot().getNonexistentChildFile("data", "")), previous(GetSettingsFolderOverride())
{
    folder.createDirectory();
    SetSettingsFolderOverride(folder);
}

TempDataFolder::~TempDataFolder()
{
    SetSettingsFolderOverride(previous);
    folder.deleteRecursively();
}

} // namespace kestrune::desktop::testing
