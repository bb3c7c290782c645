#pragma once
#include "io/browser/BrowserIndex.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <stop_token>

namespace kestrune::desktop {

// How the patch browser scans a folder: (folder or an empty File for the remembered one,
// whether to remember the folder, the job's stop token) -> the index. Runs on a worker.
using BrowserIndexer = std::function<BrowserIndex(const juce::File&, bool, std::stop_token)>;

// The settings file that remembers the folder the browser scanned last.
juce::File BrowserFolderSettingsFile();

// Scans `folder`, or with an empty File the folder named in "browser-folder.txt" (the user's
// documents folder when none is named or it has gone). With `rememberFolder` the scanned
// folder's full path then replaces the settings file's content (failures ignored). Throws
// std::runtime_error "Folder is unavailable" or core::OperationCancelled; a cancelled scan
// writes nothing.
BrowserIndex BuildBrowserIndex(const juce::File& folder, bool rememberFolder, std::stop_token stop);

// Paths of the index and files of the desktop, UTF-8 both ways.
juce::File ToFile(const std::filesystem::path& path);
std::filesystem::path ToPath(const juce::File& file);

} // namespace kestrune::desktop
