#pragma once
#include "io/browser/BrowserIndex.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>

namespace kestrune::desktop {

// Folders at depths 0 (the scanned folder) to 63 are read; one at depth 64 is listed empty.
inline constexpr int kDeepestScannedFolder = 63;
// Patch files above this size are listed in the tree but never opened.
inline constexpr std::uintmax_t kIndexedPatchByteLimit = 4u * 1024u * 1024u;

// Walks index.root (index.tree already a childless folder node): fills every entered folder's
// children, sorted folders first, appends every patch file within the size limit to
// index.patches (unsorted) and sets index.tooDeep. Links are listed but never entered, no folder
// is entered twice, dot-files are left out; folders that cannot be read keep what was read.
// Throws core::OperationCancelled before every folder, entry and probed line once a stop is
// requested.
void ScanPatchFolder(BrowserIndex& index, std::stop_token stop);

// The index of `folder`: checks it is a folder (a link to one counts), scans it and sorts the
// patches by name. Throws std::runtime_error "Folder is unavailable" or
// core::OperationCancelled.
BrowserIndex IndexPatchFolder(const std::filesystem::path& folder, std::stop_token stop);

} // namespace kestrune::desktop
