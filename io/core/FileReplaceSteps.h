#pragma once
#include "io/core/FileReplace.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

// The platform steps of ReplaceFileContents, one function each, so that a test can make any one
// of them fail and check that the old file survives with no temporary file left.
namespace kestrune::core::file_replace {

// An open, newly created temporary file.
struct TemporaryFile {
    std::filesystem::path path;
    std::intptr_t handle = -1;
};

// The identity of the file being replaced: whether it exists, its permission bits and owner.
struct FileIdentity {
    bool exists = false;
    unsigned mode = 0;
    long long owner = -1;
    long long group = -1;
};

struct Steps {
    FileIdentity (*readIdentity)(const std::filesystem::path& target);
    // Creates `path` exclusively (never opens an existing file); false when it exists or fails.
    bool (*createExclusive)(const std::filesystem::path& path, TemporaryFile& file);
    // Writes every byte and forces them to the disk.
    bool (*writeAndFlush)(TemporaryFile& file, std::string_view bytes);
    // Gives the temporary file the old file's owner (where permitted) and permission bits.
    bool (*applyIdentity)(TemporaryFile& file, const FileIdentity& identity);
    bool (*close)(TemporaryFile& file);
    // Moves the closed temporary file over the target, replacing it, on the disk.
    bool (*replace)(const std::filesystem::path& temporary, const std::filesystem::path& target);
    // Makes the folder's new entry durable; a failure is not reported (the new file is in place).
    void (*syncFolder)(const std::filesystem::path& folder);
    // Whether a leftover temporary file of this program was left by a replace that ended.
    bool (*isStale)(const std::filesystem::path& path, long long writerProcess);
    long long (*currentProcess)();
};

// The real file behind `path`, every symbolic link on the way followed (a link to a missing file
// names the file to create); false for a loop of links or a link that cannot be read.
bool ResolveTarget(const std::filesystem::path& path, std::filesystem::path& target);

// The steps of this platform.
const Steps& PlatformSteps();

// ReplaceFileContents over the given steps.
FileReplaceResult ReplaceWithSteps(const Steps& steps, const std::filesystem::path& path,
                                   std::string_view bytes);

} // namespace kestrune::core::file_replace
