#include "io/PatchFile.h"

#include "io/core/FileReplace.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrune::io {

namespace fs = std::filesystem;

std::string ReadPatchBytes(std::istream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
        throw std::runtime_error(kCannotOpenPatchMessage);
    if (static_cast<std::uintmax_t>(size) > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);

    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    if (!in || in.gcount() != size)
        throw std::runtime_error(kIncompleteReadMessage);
    if (in.peek() != std::istream::traits_type::eof())
        throw std::runtime_error(kChangedWhileReadingMessage);
    return bytes;
}

PatchDocument ReadPatchFile(const fs::path& path)
{
    // A folder opens like a file on some systems; it is not a patch to open.
    std::error_code error;
    if (fs::is_directory(path, error))
        throw std::runtime_error(kCannotOpenPatchMessage);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        throw std::runtime_error(kCannotOpenPatchMessage);
    return ReadPatchText(ReadPatchBytes(in));
}

void WritePatchFile(const fs::path& path, const PatchDocument& document)
{
    const std::string text = WritePatchText(document);
    switch (core::ReplaceFileContents(path, text)) {
    case core::FileReplaceResult::kReplaced:
        return;
    case core::FileReplaceResult::kWriteFailed:
        throw std::runtime_error(kWriteFailedMessage);
    case core::FileReplaceResult::kCannotCreate:
    case core::FileReplaceResult::kCannotReplace:
        break;
    }
    throw std::runtime_error(kCannotWritePatchMessage);
}

} // namespace kestrune::io
