// The POSIX steps of ReplaceFileContents.
#include "io/core/FileReplaceSteps.h"

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune::core::file_replace {
namespace {

namespace fs = std::filesystem;

// A temporary file untouched this long belongs to no replace still under way, whoever wrote it.
constexpr std::time_t kAbandonedAfterSeconds = 3600;

int Descriptor(const TemporaryFile& file) { return static_cast<int>(file.handle); }

FileIdentity ReadIdentity(const fs::path& target)
{
    struct stat info {};
    FileIdentity identity;
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        identity.exists = true;
        identity.mode = static_cast<unsigned>(info.st_mode & 07777);
        identity.owner = info.st_uid;
        identity.group = info.st_gid;
    }
    return identity;
}

bool CreateExclusive(const fs::path& path, TemporaryFile& file)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    file.path = path;
    file.handle = fd;
    return true;
}

// The data must be on the disk before the rename makes it the file, or a crash right after could
// leave an empty file under the target's name.
bool WriteAndFlush(TemporaryFile& file, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(Descriptor(file), bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            return false;
    }
    return ::fsync(Descriptor(file)) == 0;
}

// The owner first: changing it may clear the set-id bits that the mode then restores. Only a
// privileged process may give a file away, so an owner that cannot be kept is not a failure (the
// group alone is tried, which a member of it may set); the mode always can be and must be kept.
bool ApplyIdentity(TemporaryFile& file, const FileIdentity& identity)
{
    struct stat info {};
    if (::fstat(Descriptor(file), &info) != 0)
        return false;
    const auto owner = static_cast<uid_t>(identity.owner);
    const auto group = static_cast<gid_t>(identity.group);
    if ((info.st_uid != owner || info.st_gid != group) && ::fchown(Descriptor(file), owner, group) != 0)
        (void)::fchown(Descriptor(file), static_cast<uid_t>(-1), group);
    return ::fchmod(Descriptor(file), static_cast<mode_t>(identity.mode)) == 0;
}

bool Close(TemporaryFile& file)
{
    const int fd = Descriptor(file);
    file.handle = -1;
    return ::close(fd) == 0;
}

bool Replace(const fs::path& temporary, const fs::path& target)
{
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Left by a replace that ended: its writer process is gone (or was never one, as in names of an
// older form), or nothing has touched it for an hour.
bool IsStale(const fs::path& path, long long writerProcess)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (std::time(nullptr) - info.st_mtime > kAbandonedAfterSeconds)
        return true;
    if (writerProcess == ::getpid())
        return false; // another thread of this process is writing it
    if (writerProcess <= 0 || writerProcess > INT_MAX)
        return true;
    return ::kill(static_cast<pid_t>(writerProcess), 0) != 0 && errno == ESRCH;
}

long long CurrentProcess() { return ::getpid(); }

} // namespace

const Steps& PlatformSteps()
{
    static constexpr Steps steps{ReadIdentity, CreateExclusive, WriteAndFlush, ApplyIdentity, Close,
                                 Replace,      SyncFolder,      IsStale,       CurrentProcess};
    return steps;
}

} // namespace kestrune::core::file_replace
#endif
