/*
 * Builds the patch library's index by walking a folder tree with an explicit stack instead of
 * recursion. Each round pops a folder, lists its entries as child nodes and flat patch entries,
 * sorts the children and pushes the subfolders. The stack holds pointers into the child vectors,
 * so a vector must be complete and sorted before its folders are pushed. File system errors during
 * the walk skip or shorten a folder, while cancellation leaves it as an exception. The flat list
 * is sorted by name after the walk.
 */
#include "io/browser/PatchFolderScan.h"

#include "io/browser/BrowserEntryTexts.h"
#include "io/browser/BrowserNames.h"
#include "io/browser/PatchTagProbe.h"
#include "io/core/OperationCancelled.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace kestrune::desktop {
namespace {

namespace fs = std::filesystem;

struct PendingFolder {
    BrowserNode* node; // children of an entered folder never move again, so this stays valid
    int depth;
};

// Looks at the entry's own name only; the scanned root is not tested, so it may itself begin with
// a dot.
bool IsHidden(const fs::path& file) { return file.filename().string().starts_with('.'); }

// Folders first, then files, each by name in any letter case.
bool ListedBefore(const BrowserNode& a, const BrowserNode& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return CompareIgnoringCase(a.file.filename().string(), b.file.filename().string()) < 0;
}

// The node of one directory entry, or nothing when the entry is not listed.
bool MakeNode(const fs::path& file, BrowserNode& node, std::uintmax_t& size, bool& sized)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error); // follows links
    if (error)
        return false;
    const bool folder = fs::is_directory(status);
    if (!folder && !HasPatchExtension(file))
        return false;
    if (IsHidden(file))
        return false;
    if (!folder && !fs::is_regular_file(status))
        return false;
    // The caller may use size only while sized is true.
    sized = false;
    if (!folder) {
        size = fs::file_size(file, error);
        sized = !error;
    }
    // This call sets error afresh, so an unreadable size does not blank the date as well.
    const fs::file_time_type time = fs::last_write_time(file, error);
    node.file = file;
    node.isDirectory = folder;
    node.sizeText = sized ? SizeDescription(size) : std::string();
    node.dateText = error ? std::string() : ModificationText(time);
    return true;
}

// The folder's entries as far as they can be listed: a folder that cannot be opened, or whose
// listing fails part way, keeps what was read before.
void ListFolder(BrowserIndex& index, BrowserNode& folder, std::stop_token stop)
{
    std::error_code error;
    fs::directory_iterator entries(folder.file, fs::directory_options::skip_permission_denied, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
        core::ThrowIfCancelled(stop);
        BrowserNode node;
        std::uintmax_t size = 0;
        bool sized = false;
        if (!MakeNode(entries->path(), node, size, sized))
            continue;
        // A file of unknown size stays out of the flat list, as does one over the limit; exactly
        // 4194304 bytes still counts.
        if (!node.isDirectory && sized && size <= kIndexedPatchByteLimit)
            index.patches.push_back({node.file.stem().string(), node.file, ProbePatchTags(node.file, stop), -1});
        folder.children.push_back(std::move(node));
    }
}

} // namespace

void ScanPatchFolder(BrowserIndex& index, std::stop_token stop)
{
    std::vector<PendingFolder> pending{{&index.tree, 0}};
    std::set<fs::path> visited;
    while (!pending.empty()) {
        core::ThrowIfCancelled(stop);
        const PendingFolder folder = pending.back();
        pending.pop_back();

        std::error_code error;
        const fs::file_status own = fs::symlink_status(folder.node->file, error);
        if (error || !fs::is_directory(own))
            continue; // unreadable, a link or not a folder: listed without children
        const fs::path canonical = fs::canonical(folder.node->file, error);
        core::ThrowIfCancelled(stop);
        // insert reports false for a canonical path already seen, which ends this round before the
        // folder is listed again.
        if (error || !visited.insert(canonical).second)
            continue;
        // Tested after the link check, so a link at depth 64 does not set tooDeep.
        if (folder.depth > kDeepestScannedFolder) {
            index.tooDeep = true;
            continue;
        }

        ListFolder(index, *folder.node, stop);
        core::ThrowIfCancelled(stop);
        auto& children = folder.node->children;
        // Sorting moves nodes between positions; a pointer taken earlier would then lead to a
        // different folder.
        std::sort(children.begin(), children.end(), ListedBefore);
        // The last folder pushed is popped first, so patches are not gathered in name order.
        for (BrowserNode& child : children)
            if (child.isDirectory)
                pending.push_back({&child, folder.depth + 1});
    }
}

BrowserIndex IndexPatchFolder(const fs::path& folder, std::stop_token stop)
{
    core::ThrowIfCancelled(stop);
    std::error_code error;
    // With an error code passed, a failed lookup also yields false and ends in the same exception.
    if (folder.empty() || !fs::is_directory(folder, error))
        throw std::runtime_error("Folder is unavailable");
    BrowserIndex index;
    index.root = folder;
    index.tree.file = folder;
    index.tree.isDirectory = true;
    ScanPatchFolder(index, stop);
    core::ThrowIfCancelled(stop);
    // The sort is not stable: patches with equal names in different folders may come in either
    // order.
    std::sort(index.patches.begin(), index.patches.end(),
              [](const BrowserPatchEntry& a, const BrowserPatchEntry& b) { return CompareIgnoringCase(a.name, b.name) < 0; });
    return index;
}

} // namespace kestrune::desktop
