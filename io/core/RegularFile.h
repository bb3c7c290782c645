#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#if !defined(__unix__) && !defined(__APPLE__)
#include <fstream>
#endif

namespace kestrune::core {

// A regular file (links followed) opened for reading. Anything else a name can stand for is
// refused before it is opened: a folder, a device, and a named pipe, whose open would wait for a
// writer where no stop request reaches it. A pipe put in the file's place after that check is
// opened without waiting and refused too.
class RegularFile {
public:
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const;
    // The size when it was opened.
    std::uint64_t Size() const { return size_; }
    // Reads up to destination.size() bytes at `offset`; fewer only at the end of the file or on
    // a read error.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination);

private:
#if defined(__unix__) || defined(__APPLE__)
    int descriptor_ = -1;
#else
    std::ifstream stream_; // where a pipe is never a file in a folder
#endif
    std::uint64_t size_ = 0;
};

} // namespace kestrune::core
