#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::desktop {

// One row of the patch library's folder tree: a folder or a patch file.
struct BrowserNode {
    std::filesystem::path file;
    bool isDirectory = false;
    std::string sizeText;             // files only; empty when the size could not be read
    std::string dateText;             // empty when the modification time could not be read
    std::vector<BrowserNode> children; // folders first, then files; empty for a folder not entered
};

// One patch of the flat, tag-filtered list; factory sounds use the same record.
struct BrowserPatchEntry {
    std::string name;                  // file name without extension, or the factory sound's name
    std::filesystem::path file;        // empty for a factory sound
    std::vector<std::string> tags;     // normalised; empty when none could be read
    std::int32_t factoryIndex = -1;    // -1 for a patch file
};

// The scanned patch library: a plain value moved out of the scan job.
struct BrowserIndex {
    std::filesystem::path root;
    BrowserNode tree;                        // the scanned folder itself
    std::vector<BrowserPatchEntry> patches;  // every patch at any depth, sorted by name
    bool tooDeep = false;                    // some folder lay below the depth limit
};

} // namespace kestrune::desktop
