/*
 * Positioned reads from one regular file, by descriptor on Unix and macOS and by binary stream
 * elsewhere. The constructor reports no failure: a refused name leaves the object closed with size
 * 0, so callers check IsOpen. ReadAt on a closed object returns 0.
 */
#include "io/core/RegularFile.h"

#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrune::core {

#if defined(__unix__) || defined(__APPLE__)

RegularFile::RegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    // O_NONBLOCK only matters for what is not a regular file: such a file is then refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    // Type and size come from the opened descriptor, not the name, so both describe the file that
    // ReadAt will read even if the name has since been replaced.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return;
    }
    descriptor_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool RegularFile::IsOpen() const { return descriptor_ >= 0; }

std::size_t RegularFile::ReadAt(std::uint64_t offset, std::span<std::byte> destination)
{
    std::size_t done = 0;
    // pread may deliver less than asked: if a 100-byte request gets 60, the next pass asks for 40
    // at offset + 60. An interrupted call is repeated.
    while (descriptor_ >= 0 && done < destination.size()) {
        const ssize_t n = ::pread(descriptor_, destination.data() + done, destination.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // the end of the file, or an error
    }
    return done;
}

#else

RegularFile::RegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    // Opening at the end lets tellg give the size.
    stream_.open(path, std::ios::binary | std::ios::ate);
    const std::streamoff end = stream_ ? static_cast<std::streamoff>(stream_.tellg()) : -1;
    if (end < 0)
        stream_.close();
    else
        size_ = static_cast<std::uint64_t>(end);
}

RegularFile::~RegularFile() = default;

bool RegularFile::IsOpen() const { return stream_.is_open(); }

std::size_t RegularFile::ReadAt(std::uint64_t offset, std::span<std::byte> destination)
{
    // A read that hit the end leaves the stream failed, and seekg would then fail too.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(destination.data()), static_cast<std::streamsize>(destination.size()));
    return static_cast<std::size_t>(stream_.gcount());
}

#endif

} // namespace kestrune::core
