// The Windows steps of ReplaceFileContents, written from the Win32 file documentation (CreateFileW,
// WriteFile, FlushFileBuffers, MoveFileExW). The file inherits its folder's access rights as any
// new file does, so there is no mode to carry over.
#include "io/core/FileReplaceSteps.h"

#if defined(_WIN32)
#include <algorithm>
#include <chrono>
#include <system_error>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace kestrune::core::file_replace {
namespace {

namespace fs = std::filesystem;

HANDLE Handle(const TemporaryFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

FileIdentity ReadIdentity(const fs::path& target)
{
    std::error_code error;
    FileIdentity identity;
    identity.exists = fs::is_regular_file(target, error);
    return identity;
}

bool CreateExclusive(const fs::path& path, TemporaryFile& file)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    file.path = path;
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

bool WriteAndFlush(TemporaryFile& file, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(Handle(file), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return ::FlushFileBuffers(Handle(file)) != 0;
}

bool ApplyIdentity(TemporaryFile&, const FileIdentity&) { return true; }

bool Close(TemporaryFile& file)
{
    const HANDLE handle = Handle(file);
    file.handle = -1;
    return ::CloseHandle(handle) != 0;
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk, folder entry included.
bool Replace(const fs::path& temporary, const fs::path& target)
{
    return ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void SyncFolder(const fs::path&) {}

bool IsStale(const fs::path& path, long long)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    return !error && fs::file_time_type::clock::now() - written > std::chrono::hours(1);
}

long long CurrentProcess() { return static_cast<long long>(::GetCurrentProcessId()); }

} // namespace

const Steps& PlatformSteps()
{
    static constexpr Steps steps{ReadIdentity, CreateExclusive, WriteAndFlush, ApplyIdentity, Close,
                                 Replace,      SyncFolder,      IsStale,       CurrentProcess};
    return steps;
}

} // namespace kestrune::core::file_replace
#endif
