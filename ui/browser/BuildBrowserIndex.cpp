/*
 * Carries out one browser scan: chooses the folder, indexes it and, on request, stores its path
 * for a later call with an empty File. Cancellation and scan errors leave as exceptions before the
 * settings file is written, so they never replace the remembered folder.
 */
#include "ui/browser/BuildBrowserIndex.h"

#include "host/SettingsFolder.h"
#include "io/browser/PatchFolderScan.h"
#include "io/core/OperationCancelled.h"

namespace kestrune::desktop {
namespace {

// More than any path; a larger file is not this program's and is ignored.
constexpr juce::int64 kSettingsTextLimit = 64 * 1024;

juce::String RememberedFolderText(const juce::File& settings)
{
    if (!settings.existsAsFile() || settings.getSize() > kSettingsTextLimit)
        return {};
    return settings.loadFileAsString().trim();
}

// The folder to scan when none is given: the remembered one while it exists, else documents.
juce::File RememberedOrDefaultFolder(std::stop_token stop)
{
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const juce::String text = RememberedFolderText(BrowserFolderSettingsFile());
    // juce::File expects an absolute path, so a relative text such as "Patches" selects the
    // documents folder instead.
    const juce::File candidate = text.isNotEmpty() && juce::File::isAbsolutePath(text) ? juce::File(text) : documents;
    core::ThrowIfCancelled(stop);
    return candidate.isDirectory() ? candidate : documents;
}

} // namespace

juce::File BrowserFolderSettingsFile() { return GetSettingsFolder().getChildFile("browser-folder.txt"); }

juce::File ToFile(const std::filesystem::path& path)
{
    // An empty path becomes an empty File, the value the browser uses for "no file".
    return path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.c_str()));
}

std::filesystem::path ToPath(const juce::File& file) { return std::filesystem::path(file.getFullPathName().toStdString()); }

BrowserIndex BuildBrowserIndex(const juce::File& folder, bool rememberFolder, std::stop_token stop)
{
    core::ThrowIfCancelled(stop);
    const juce::File chosen = folder == juce::File() ? RememberedOrDefaultFolder(stop) : folder;
    BrowserIndex index = IndexPatchFolder(ToPath(chosen), stop);
    if (rememberFolder) {
        // Tested again after the scan, so a late cancel still leaves the settings file as it was.
        core::ThrowIfCancelled(stop);
        const juce::File settings = BrowserFolderSettingsFile();
        // The settings folder may not exist yet; the index is returned whether or not the write
        // succeeds.
        if (settings.getParentDirectory().createDirectory().wasOk())
            settings.replaceWithText(chosen.getFullPathName());
    }
    return index;
}

} // namespace kestrune::desktop
