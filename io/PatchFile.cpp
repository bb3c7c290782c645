/*
 * Loads and saves patch files, leaving the text format itself to ReadPatchText and WritePatchText.
 * Both readers measure the size, check it against the limit before allocating, read exactly that
 * many bytes and then probe for one more. Failures leave as std::runtime_error.
 */
#include "io/PatchFile.h"

#include "io/core/FileReplace.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "io/core/RegularFile.h"

#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrune::io {

namespace fs = std::filesystem;

std::string ReadPatchBytes(std::istream& in)
{
    in.seekg(0, std::ios::end);
    // A failed seek and a failed tellg both end up as -1, so one test covers a stream that cannot
    // be sized.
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
    // Reading exactly `size` bytes does not itself reach end of file, so peek is needed to notice
    // growth. An empty stream passes and gives an empty string.
    if (in.peek() != std::istream::traits_type::eof())
        throw std::runtime_error(kChangedWhileReadingMessage);
    return bytes;
}

// Only a regular file is a patch to open: a folder is none, and a named pipe would block the
// read until some writer came, where no stop request of a library scan reaches it.
PatchDocument ReadPatchFile(const fs::path& path)
{
    core::RegularFile file(path);
    if (!file.IsOpen())
        throw std::runtime_error(kCannotOpenPatchMessage);
    if (file.Size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    if (file.ReadAt(0, std::as_writable_bytes(std::span(bytes))) != bytes.size())
        throw std::runtime_error(kIncompleteReadMessage);
    std::byte more{};
    // Asks for one byte just past the measured size; getting it means the file grew.
    if (file.ReadAt(file.Size(), std::span(&more, 1)) != 0)
        throw std::runtime_error(kChangedWhileReadingMessage);
    return ReadPatchText(bytes);
}

void WritePatchFile(const fs::path& path, const PatchDocument& document)
{
    // Done first, so a document that cannot be written throws before the file is touched.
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
