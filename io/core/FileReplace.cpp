/*
 * Replaces a file by filling a temporary one beside it and moving that over the target, with the
 * platform's operations supplied as a table of Steps. Links are resolved first, then the old
 * file's identity is read, and the temporary is created, written, given that identity, closed and
 * moved. Once the temporary exists, a failed step goes through Discard, which removes it. After
 * the move, the folder sync and the sweep of stale temporaries do not affect the result. The
 * process number in a temporary's name links its creation to a later sweep.
 */
#include "io/core/FileReplace.h"

#include "io/core/FileReplaceSteps.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <string>
#include <system_error>

namespace kestrune::core {
namespace file_replace {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryPrefix = ".kestrune-save-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kCreateAttempts = 8;
constexpr int kLinkHopLimit = 40; // as the POSIX systems' own limit on links in one path

// "<prefix><writer process>-<count>-<clock><suffix>": the writer's process lets a later replace
// tell a file left by a crash from one that another process is still writing.
fs::path TemporaryPathIn(const fs::path& folder, long long process)
{
    // The counter separates threads of one process and gives each retry a new name; the clock
    // helps when a process number is reused.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder / (std::string(kTemporaryPrefix) + std::to_string(process) + "-"
                     + std::to_string(counter.fetch_add(1)) + "-" + std::to_string(stamp)
                     + std::string(kTemporarySuffix));
}

// The writer process of one of this program's temporary names; false for any other name.
bool WriterOfTemporary(const std::string& name, long long& process)
{
    // Requires at least one character between prefix and suffix, which also keeps first before
    // last.
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() || !name.starts_with(kTemporaryPrefix)
        || !name.ends_with(kTemporarySuffix))
        return false;
    const char* first = name.data() + kTemporaryPrefix.size();
    const char* last = name.data() + name.size() - kTemporarySuffix.size();
    // For "4711-0-98765" this yields process 4711 and leaves end at the first "-".
    const auto [end, error] = std::from_chars(first, last, process);
    if (error == std::errc::result_out_of_range) {
        process = -1; // a name of an older form: its first number is not a process
        return true;
    }
    return error == std::errc() && end != first && end < last && *end == '-';
}

void RemoveStaleTemporaries(const Steps& steps, const fs::path& folder, const fs::path& own)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& entry = it->path();
        long long process = 0;
        if (entry == own || !WriterOfTemporary(entry.filename().string(), process))
            continue;
        if (steps.isStale(entry, process)) {
            std::error_code ignored;
            fs::remove(entry, ignored);
        }
    }
}

// Shared exit for failures once the temporary exists. A handle of -1 means there is nothing left
// to close, and the caller's result is passed through even if the removal fails.
FileReplaceResult Discard(const Steps& steps, TemporaryFile& file, FileReplaceResult result)
{
    if (file.handle != -1)
        steps.close(file);
    std::error_code ignored;
    fs::remove(file.path, ignored);
    return result;
}

} // namespace

bool ResolveTarget(const fs::path& path, fs::path& target)
{
    fs::path current = path;
    // A chain of 40 links still resolves; a 41st, or a loop of links, fails.
    for (int hop = 0; hop <= kLinkHopLimit; ++hop) {
        std::error_code error;
        // A missing path is no link either, so it becomes the target and a new file can be created
        // there.
        if (!fs::is_symlink(current, error)) {
            target = current;
            return true;
        }
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return false;
        // A relative link counts from the folder holding it: "/a/x" pointing to "b/y" becomes
        // "/a/b/y".
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return false;
}

FileReplaceResult ReplaceWithSteps(const Steps& steps, const fs::path& path, std::string_view bytes)
{
    fs::path target;
    if (!ResolveTarget(path, target))
        return FileReplaceResult::kCannotCreate;
    const FileIdentity identity = steps.readIdentity(target);
    // A bare file name has no parent path, so the current folder stands in.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    TemporaryFile file;
    bool created = false;
    for (int attempt = 0; !created && attempt < kCreateAttempts; ++attempt)
        created = steps.createExclusive(TemporaryPathIn(folder, steps.currentProcess()), file);
    if (!created)
        return FileReplaceResult::kCannotCreate;
    if (!steps.writeAndFlush(file, bytes))
        return Discard(steps, file, FileReplaceResult::kWriteFailed);
    // Must come before close, as the step works on the open temporary; a new target has no
    // identity to keep.
    if (identity.exists && !steps.applyIdentity(file, identity))
        return Discard(steps, file, FileReplaceResult::kCannotReplace);
    // Closing can still report a write error, so it is checked while the old file is in place.
    if (!steps.close(file))
        return Discard(steps, file, FileReplaceResult::kWriteFailed);
    if (!steps.replace(file.path, target))
        return Discard(steps, file, FileReplaceResult::kCannotReplace);
    steps.syncFolder(folder);
    RemoveStaleTemporaries(steps, folder, file.path);
    return FileReplaceResult::kReplaced;
}

} // namespace file_replace

FileReplaceResult ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes)
{
    return file_replace::ReplaceWithSteps(file_replace::PlatformSteps(), path, bytes);
}

} // namespace kestrune::core
