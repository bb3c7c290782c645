/*
 * Detects tests that touch the user's own folders by comparing text fingerprints taken at
 * construction with fresh ones after each test. The listener's baseline is never renewed, so a
 * lasting change is reported again after every later test.
 */
#include "ui/testing/HomeGuard.h"

#include "host/SettingsFolder.h"
#include "ui/testing/TempDataFolder.h"

namespace kestrune::desktop::testing {

HomeGuard::HomeGuard(std::vector<juce::File> watched) : folders(std::move(watched))
{
    // Fills before in the order of folders; Changes pairs the two by index.
    for (const auto& folder : folders)
        before.push_back(Fingerprint(folder));
}

std::vector<juce::File> HomeGuard::UserFolders()
{
    using F = juce::File;
    return {F::getSpecialLocation(F::userApplicationDataDirectory).getChildFile("Kestrune"),
            F::getSpecialLocation(F::userDocumentsDirectory).getChildFile("Kestrune")};
}

juce::String HomeGuard::Fingerprint(const juce::File& folder)
{
    // Keeps a missing folder distinct from an empty one, whose fingerprint is an empty string.
    if (!folder.exists())
        return "absent";
    juce::StringArray lines;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
        lines.add(entry.getFile().getRelativePathFrom(folder) + " " + juce::String(entry.getFileSize()) + " "
                  + juce::String(entry.getModificationTime().toMilliseconds()));
    // Directory iteration promises no order, so unsorted lines could differ without any change on
    // disk.
    lines.sort(false);
    return lines.joinIntoString("\n");
}

juce::String HomeGuard::Changes() const
{
    juce::String changes;
    for (size_t i = 0; i < folders.size(); ++i)
        if (Fingerprint(folders[i]) != before[i])
            changes << folders[i].getFullPathName() << " changed; ";
    return changes;
}

void HomeGuardListener::OnTestEnd(const ::testing::TestInfo&)
{
    const auto folder = GetSettingsFolderOverride();
    // The temp root itself does not count as its own child, so the override must lie below it.
    if (!folder.isAChildOf(TempDataRoot()))
        ADD_FAILURE() << "the settings folder override is '" << folder.getFullPathName()
                      << "': this test would write into HOME (restore it, or use TempDataFolder)";
    const auto changes = guard.Changes();
    if (changes.isNotEmpty())
        ADD_FAILURE() << "this test wrote into the user's own folders: " << changes;
}

} // namespace kestrune::desktop::testing
