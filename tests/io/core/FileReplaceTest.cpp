/*
 * Checks on real files that a save either puts the whole new text in place or leaves the old file
 * as it was. Most tests call ReplaceFileContents; the fault and crash tests call ReplaceWithSteps
 * with a copy of the platform's steps in which one is swapped. The fixture gives each test an
 * empty folder, and comparing the full set of names in it reveals a temporary file left behind.
 * The umask, the file size limit and the signal handling that some tests change belong to the
 * whole process.
 */
#include "io/core/FileReplace.h"
#include "io/core/FileReplaceSteps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrune::core {
namespace {

namespace fs = std::filesystem;
using file_replace::PlatformSteps;
using file_replace::ReplaceWithSteps;
using file_replace::Steps;
using file_replace::TemporaryFile;

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("kestrune-file-replace-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that was broken off may have left, since TearDown did not get to run
        // then.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static void WriteBytes(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a missing target fails a
    // comparison with any non-empty text.
    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::set<std::string> Names(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The mask drops the file type and keeps the permissions along with the set-user-id,
    // set-group-id and sticky bits. stat follows links, so for a link this is the mode of its
    // target.
    static unsigned ModeOf(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    fs::path folder_;
};

TEST_F(FileReplaceTest, ALinkSurvivesAndItsFileGetsTheNewText)
{
    const fs::path real = folder_ / "real" / "sound.kestrune";
    fs::create_directories(real.parent_path());
    fs::create_directories(folder_ / "links");
    WriteBytes(real, "old");
    const fs::path direct = folder_ / "links" / "direct.kestrune";
    const fs::path chained = folder_ / "links" / "chained.kestrune";
    fs::create_symlink("../real/sound.kestrune", direct); // relative to the link's own folder
    // chained leads to direct and that one to the real file, so a save through it must resolve two
    // links. Resolving only one would put a plain file in the place of direct.
    fs::create_symlink(direct, chained);

    for (const fs::path& link : {direct, chained}) {
        const std::string text = "new through " + link.filename().string();
        ASSERT_EQ(ReplaceFileContents(link, text), FileReplaceResult::kReplaced);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadBytes(real), text);
    }
    // The temporary file was made beside the real file, and none is left in either folder.
    EXPECT_EQ(Names(real.parent_path()), std::set<std::string>{"sound.kestrune"});
    EXPECT_EQ(Names(folder_ / "links"), (std::set<std::string>{"chained.kestrune", "direct.kestrune"}));

    // A link to a file not there yet creates that file and stays a link.
    const fs::path dangling = folder_ / "links" / "dangling.kestrune";
    fs::create_symlink("../real/later.kestrune", dangling);
    ASSERT_EQ(ReplaceFileContents(dangling, "first"), FileReplaceResult::kReplaced);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(real.parent_path() / "later.kestrune"), "first");

    // A link to itself never resolves to a file. The save must report that and leave the link
    // alone instead of replacing it with a file.
    const fs::path loop = folder_ / "links" / "loop.kestrune";
    fs::create_symlink("loop.kestrune", loop);
    EXPECT_EQ(ReplaceFileContents(loop, "x"), FileReplaceResult::kCannotCreate);
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(FileReplaceTest, TheFileKeepsItsModeAndOwner)
{
    // A fixed mask makes the mode of a fresh file predictable whatever the caller's mask is: 0666
    // without 022 is 0644.
    const ::mode_t previousMask = ::umask(022);
    // A 0444 file refuses ordinary writers, but moving another file over it needs rights on the
    // folder only. 02750 carries the set-group-id bit beyond the plain permissions. The file names
    // use decimal, so 0600 becomes mode-384.
    for (const unsigned mode : {0600u, 0640u, 0755u, 0444u, 02750u}) {
        const fs::path path = folder_ / ("mode-" + std::to_string(mode));
        WriteBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(ReplaceFileContents(path, "new"), FileReplaceResult::kReplaced);
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(ReadBytes(path), "new");
    }
    // A new file gets the mode any new file gets.
    ASSERT_EQ(ReplaceFileContents(folder_ / "fresh", "new"), FileReplaceResult::kReplaced);
    EXPECT_EQ(ModeOf(folder_ / "fresh"), 0644u);
    ::umask(previousMask);

    // Only a privileged process may give a file to someone else; then the owner is kept too.
    if (::geteuid() == 0) {
        const fs::path path = folder_ / "owned";
        WriteBytes(path, "old");
        // The numeric ids need no matching accounts. Both differ from those of the running
        // process, so a new file that merely kept its creator's ids would fail the checks below.
        ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
        ASSERT_EQ(ReplaceFileContents(path, "new"), FileReplaceResult::kReplaced);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 8765u);
    }
}

// One step of the platform's made to fail; every other step is the real one.
struct StepFault {
    const char* step;
    void (*inject)(Steps& steps);
    // What the caller must get back when this step fails.
    FileReplaceResult result;
};

// The result tells the kind of failure: no temporary file could be made, its bytes did not all
// arrive, or it could not take the target's place. A failed close counts as a failed write,
// because some file systems report a write error only then. Lambdas without captures convert to
// the plain function pointer in StepFault.
const StepFault kStepFaults[] = {
    {"create", [](Steps& s) { s.createExclusive = [](const fs::path&, TemporaryFile&) { return false; }; },
     FileReplaceResult::kCannotCreate},
    {"write",
     [](Steps& s) {
         // Half of the bytes really are written, 5000 of the 10000 used below, so the cleanup has
         // a partly filled file to remove.
         s.writeAndFlush = [](TemporaryFile& file, std::string_view bytes) {
             PlatformSteps().writeAndFlush(file, bytes.substr(0, bytes.size() / 2)); // a disk that fills up
             return false;
         };
     },
     FileReplaceResult::kWriteFailed},
    {"identity",
     [](Steps& s) { s.applyIdentity = [](TemporaryFile&, const file_replace::FileIdentity&) { return false; }; },
     FileReplaceResult::kCannotReplace},
    {"close",
     [](Steps& s) {
         // The real close runs first, so no descriptor stays open; only its outcome is turned into
         // a failure.
         s.close = [](TemporaryFile& file) {
             PlatformSteps().close(file);
             return false;
         };
     },
     FileReplaceResult::kWriteFailed},
    {"replace", [](Steps& s) { s.replace = [](const fs::path&, const fs::path&) { return false; }; },
     FileReplaceResult::kCannotReplace},
};

TEST_F(FileReplaceTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile)
{
    const fs::path path = folder_ / "keep.kestrune";
    for (const StepFault& fault : kStepFaults) {
        WriteBytes(path, "old contents");
        // A fresh copy for every round keeps one fault from carrying over into the next.
        Steps steps = PlatformSteps();
        fault.inject(steps);
        EXPECT_EQ(ReplaceWithSteps(steps, path, std::string(10000, 'n')), fault.result) << fault.step;
        EXPECT_EQ(ReadBytes(path), "old contents") << fault.step;
        EXPECT_EQ(Names(folder_), std::set<std::string>{"keep.kestrune"}) << fault.step;
    }
}

TEST_F(FileReplaceTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile)
{
    const fs::path path = folder_ / "keep.kestrune";
    WriteBytes(path, "old contents");
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process, which would take the whole test run with it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
    rlimit small = previous;
    // Only the soft limit goes down. An unprivileged process may raise it again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is stored and checked after the limit is back, since a failing check prints a
    // message that could itself run into the limit if output goes to a file.
    const FileReplaceResult result = ReplaceFileContents(path, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, FileReplaceResult::kWriteFailed);
    EXPECT_EQ(ReadBytes(path), "old contents");
    EXPECT_EQ(Names(folder_), std::set<std::string>{"keep.kestrune"});
}

TEST_F(FileReplaceTest, ASaveCleansUpWhatACrashedSaveLeftButNotWhatOthersAreWriting)
{
    const fs::path path = folder_ / "p.kestrune";
    WriteBytes(path, "old");
    // A process that dies between writing its temporary file and moving it over the target.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Steps steps = PlatformSteps();
        // _exit ends the child at once, without destructors or exit handlers, so nothing gets a
        // chance to remove the temporary file.
        steps.replace = [](const fs::path&, const fs::path&) -> bool { ::_exit(0); };
        ReplaceWithSteps(steps, path, "half");
        ::_exit(1);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id would still exist, and the temporary
    // file could pass for that of a running save.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(Names(folder_).size(), 2u); // the target and the crashed save's temporary file

    // A temporary file that a live process (here the parent of this one) is writing, a file of
    // another name, and a temporary file nobody has touched for two hours.
    const std::string live = ".kestrune-save-" + std::to_string(::getppid()) + "-0-1.tmp";
    // Both names carry the id of the same live process, so only age can tell this file from the
    // one in progress.
    const std::string abandoned = ".kestrune-save-" + std::to_string(::getppid()) + "-0-2.tmp";
    WriteBytes(folder_ / live, "in progress");
    WriteBytes(folder_ / abandoned, "abandoned");
    fs::last_write_time(folder_ / abandoned, fs::file_time_type::clock::now() - std::chrono::hours(2));
    WriteBytes(folder_ / ".kestrune-save-notes.txt", "mine");

    ASSERT_EQ(ReplaceFileContents(path, "new"), FileReplaceResult::kReplaced);
    EXPECT_EQ(ReadBytes(path), "new");
    // The crashed save's file goes although it is new, as its process is gone; the abandoned one
    // goes although its process lives, as it is two hours old. The notes file shares the prefix
    // but not the rest of the pattern, and stays.
    EXPECT_EQ(Names(folder_), (std::set<std::string>{".kestrune-save-notes.txt", live, "p.kestrune"}));
}

TEST_F(FileReplaceTest, SavesFromManyThreadsEachReplaceTheFileWhole)
{
    const fs::path path = folder_ / "shared.kestrune";
    std::vector<std::string> texts;
    // Each text has its own letter and its own length, 20000 to 20007, so a mixture of two saves
    // or a shortened one equals none of them.
    for (int i = 0; i < 8; ++i)
        texts.push_back(std::string(20000 + i, static_cast<char>('a' + i)));
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (const std::string& text : texts)
        writers.emplace_back([&, text] {
            for (int round = 0; round < 20; ++round)
                if (ReplaceFileContents(path, text) != FileReplaceResult::kReplaced)
                    ++failures;
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures.load(), 0); // no save removed the temporary file of another
    // Which thread saves last is left open; the file only has to hold one of the texts in full.
    const std::string last = ReadBytes(path);
    EXPECT_NE(std::find(texts.begin(), texts.end(), last), texts.end());
    EXPECT_EQ(Names(folder_), std::set<std::string>{"shared.kestrune"});
}

} // namespace
} // namespace kestrune::core
