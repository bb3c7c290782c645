#pragma once
#include <filesystem>
#include <string_view>

namespace kestrune::core {

// How replacing a file's contents ended. Callers turn the failures into their own messages.
enum class FileReplaceResult {
    kReplaced,
    kCannotCreate,  // no temporary file could be created beside the target
    kWriteFailed,   // the bytes could not be written and flushed to the disk
    kCannotReplace, // the target's mode or owner could not be kept, or the final move failed
};

// Replaces the contents of the file at `path` with `bytes` so that every reader sees either the
// whole old file or the whole new one, even after a crash or power loss: the bytes go to a new
// temporary file beside the real file (a symbolic link is followed and survives), reach the disk,
// take the old file's permission bits (and owner, where the process may set it) and are then moved
// over it. Any failure leaves the old file as it was and removes the temporary file. A successful
// replace also removes what interrupted replaces in that folder left behind. Every file the
// program replaces goes through here.
FileReplaceResult ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

} // namespace kestrune::core
