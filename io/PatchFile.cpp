#include "io/PatchFile.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "io/core/RegularFile.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrune::io {
namespace {

namespace fs = std::filesystem;

// A fresh name in the target's folder (so the final rename stays on one file
// system) that no other save, in this thread or another, picks at the same time.
fs::path TemporaryPathBeside(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return target.parent_path()
        / (".kestrune-save-" + std::to_string(stamp) + "-" + std::to_string(thread) + "-"
           + std::to_string(counter.fetch_add(1)) + ".tmp");
}

#if defined(__unix__) || defined(__APPLE__)
// Writes all bytes, forces them to the disk and closes the file; false when any step failed. The
// data must be on the disk before the rename makes it the patch, or a crash right after a save
// could leave an empty file under the patch's name.
bool WriteWholeFile(const fs::path& path, const std::string& bytes, bool& opened)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    opened = fd >= 0;
    if (!opened)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    written = written && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

// The rename itself reaches the disk with the folder's entry; a failure here leaves the new patch
// in place, so it is not reported.
void SyncFolderOf(const fs::path& path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#else
bool WriteWholeFile(const fs::path& path, const std::string& bytes, bool& opened)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    opened = out.is_open();
    if (!opened)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    const bool written = out.good();
    out.close();
    return written && !out.fail();
}

void SyncFolderOf(const fs::path&) {}
#endif

} // namespace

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
    if (file.ReadAt(file.Size(), std::span(&more, 1)) != 0)
        throw std::runtime_error(kChangedWhileReadingMessage);
    return ReadPatchText(bytes);
}

void WritePatchFile(const fs::path& path, const PatchDocument& document)
{
    const std::string text = WritePatchText(document);
    const fs::path temporary = TemporaryPathBeside(path);
    bool opened = false;
    const bool written = WriteWholeFile(temporary, text, opened);
    std::error_code error;
    if (!written) {
        fs::remove(temporary, error);
        throw std::runtime_error(opened ? kWriteFailedMessage : kCannotWritePatchMessage);
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        throw std::runtime_error(kCannotWritePatchMessage);
    }
    SyncFolderOf(path);
}

} // namespace kestrune::io
