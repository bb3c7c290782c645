/*
 * Exercises saving and loading of patch files on a real folder, and the reading of a stream whose
 * size changes underway. A save has to replace its target whole or leave it as it was, so the
 * tests compare raw bytes and count folder entries to catch stray temporary files. Failures are
 * told apart by message, through ErrorOf. The last test swaps the disk for a stream buffer that
 * reports a false size, because a real file cannot be made to change at the right moment reliably.
 */
#include "io/PatchFile.h"

#include "io/PatchTextFormat.h"
#include "io/PatchTextWriter.h"
#include "tests/io/PatchTextTestSupport.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace kestrune::io {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the test, so that tests running side by side under
// different names do not disturb each other's entry counts.
class PatchFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("kestrune-patch-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files here, and they would upset the entry
        // counts.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Path(const char* name) const { return folder_ / name; }

    static void WriteBytes(const fs::path& path, const std::string& bytes)
    {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before the caller goes on. Binary mode keeps line ends as given, which the CRLF case
        // needs.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::size_t EntriesInFolder() const
    {
        // The count is not recursive: a subfolder is one entry, whatever it holds.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

using test::ErrorOf;

TEST_F(PatchFileTest, SavedFileHoldsTheTextAndReadsBack)
{
    PatchDocument document;
    // The trailing carriage return and the UTF-8 bytes would show a save or load that translated
    // text.
    document.name = "Glass \xE2\x99\xAB Bell\r";
    document.tags = {"bell", "glass"};
    document.patch.gain = 0.5f;
    const fs::path path = Path("Glass Bell.kestrune");
    WritePatchFile(path, document);
    EXPECT_EQ(ReadBytes(path), WritePatchText(document));
    const PatchDocument back = ReadPatchFile(path);
    EXPECT_EQ(back.name, document.name);
    EXPECT_EQ(back.tags, document.tags);
    EXPECT_EQ(back.patch.gain, 0.5f);
    EXPECT_EQ(EntriesInFolder(), 1u); // no temporary file left behind
}

TEST_F(PatchFileTest, SavingReplacesTheOldFileWhole)
{
    const fs::path path = Path("p.kestrune");
    WriteBytes(path, std::string(300000, 'x')); // longer than the new text
    PatchDocument document;
    document.name = "new";
    WritePatchFile(path, document);
    EXPECT_EQ(ReadBytes(path), WritePatchText(document));
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(PatchFileTest, FailedSaveLeavesTheOldFileIntact)
{
    const fs::path path = Path("keep.kestrune");
    const std::string old = test::PatchTextOf({"name=old"});
    WriteBytes(path, old);

    PatchDocument tooLarge;
    // The name alone is one byte over the limit, so the text is too large whatever else it holds.
    tooLarge.name.assign(kPatchTextByteLimit + 1, 'n');
    EXPECT_EQ(ErrorOf([&] { WritePatchFile(path, tooLarge); }), kPatchTooLargeMessage);
    EXPECT_EQ(ReadBytes(path), old);

    // The target cannot be replaced: the temporary file is removed again.
    const fs::path folderTarget = Path("folder.kestrune");
    fs::create_directory(folderTarget);
    // The inner folder shows afterwards that the target was not emptied on the way to the failure.
    fs::create_directory(folderTarget / "inside");
    EXPECT_EQ(ErrorOf([&] { WritePatchFile(folderTarget, PatchDocument{}); }), kCannotWritePatchMessage);
    EXPECT_TRUE(fs::is_directory(folderTarget / "inside"));
    EXPECT_EQ(ReadBytes(path), old);
    // The two entries are keep.kestrune and folder.kestrune; a leftover temporary file would make
    // three.
    EXPECT_EQ(EntriesInFolder(), 2u);

    EXPECT_EQ(ErrorOf([&] { WritePatchFile(Path("missing") / "p.kestrune", PatchDocument{}); }),
              kCannotWritePatchMessage);
}

TEST_F(PatchFileTest, ReadFailures)
{
    EXPECT_EQ(ErrorOf([&] { ReadPatchFile(Path("absent.kestrune")); }), kCannotOpenPatchMessage);
    EXPECT_EQ(ErrorOf([&] { ReadPatchFile(folder_); }), kCannotOpenPatchMessage);

    WriteBytes(Path("empty.kestrune"), "");
    EXPECT_EQ(ErrorOf([&] { ReadPatchFile(Path("empty.kestrune")); }), kNotAPatchMessage);

    // Lines end at the line feed alone, so the carriage return stays in the value: the version
    // reads as "18\r", which is no integer.
    WriteBytes(Path("crlf.kestrune"), "KESTRUNE_PATCH=18\r\nname=x\r\n");
    EXPECT_EQ(ErrorOf([&] { ReadPatchFile(Path("crlf.kestrune")); }), kInvalidIntegerMessage);

    std::string limit = test::PatchTextOf({"name=big"});
    // Blank lines pad the text to exactly the limit, which is still accepted; one more byte below
    // is refused.
    limit += std::string(kPatchTextByteLimit - limit.size(), '\n');
    WriteBytes(Path("limit.kestrune"), limit);
    EXPECT_EQ(ReadPatchFile(Path("limit.kestrune")).name, "big");
    WriteBytes(Path("over.kestrune"), limit + "\n");
    EXPECT_EQ(ErrorOf([&] { ReadPatchFile(Path("over.kestrune")); }), kPatchTooLargeMessage);
}

// A named pipe would block the open until some writer came, where no stop request of a library
// scan reaches it: it is refused before it is opened, also behind a link. A link to a patch is
// followed.
TEST_F(PatchFileTest, RefusesANamedPipeWithoutWaiting)
{
    ASSERT_TRUE(testing::MakeNamedPipe(Path("pipe.kestrune")));
    fs::create_symlink(Path("pipe.kestrune"), Path("link-to-pipe.kestrune"));
    for (const char* name : {"pipe.kestrune", "link-to-pipe.kestrune"})
        EXPECT_EQ(testing::MessageOfBoundedRead(Path(name), [&] { ReadPatchFile(Path(name)); }), kCannotOpenPatchMessage)
            << name;

    WriteBytes(Path("real.kestrune"), test::PatchTextOf({"name=linked"}));
    fs::create_symlink(Path("real.kestrune"), Path("link.kestrune"));
    EXPECT_EQ(ReadPatchFile(Path("link.kestrune")).name, "linked");
}

// A stream whose end lies at `reportedSize` although it holds `bytes`: a file
// that grew or shrank between being sized and being read.
class MovingFileBuffer : public std::streambuf {
public:
    MovingFileBuffer(std::string bytes, std::streamoff reportedSize) : bytes_(std::move(bytes)), size_(reportedSize)
    {
        // The get area points into bytes_, so that string must not change while the buffer is in
        // use.
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    // Answers the two questions a reader asks to learn the size, a seek to the end and a query of
    // the current position, and fails for other offsets.
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        if (dir == std::ios_base::end && offset == 0) {
            // The get area stays where it is, because size_ may lie beyond the bytes held; the
            // flag alone makes the next position query report size_.
            atReportedEnd_ = true;
            return size_;
        }
        if (dir == std::ios_base::cur && offset == 0)
            return atReportedEnd_ ? pos_type(size_) : pos_type(gptr() - eback());
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override
    {
        atReportedEnd_ = false;
        // Goes back to the real bytes. The position is not checked, so it must lie within them.
        setg(eback(), eback() + position, egptr());
        return position;
    }

private:
    std::string bytes_;
    std::streamoff size_;
    bool atReportedEnd_ = false;
};

TEST(PatchFileBytes, FileThatChangesWhileReadingIsRefused)
{
    const std::string text = test::PatchTextOf({"name=x"});
    const auto read = [](const std::string& bytes, std::streamoff size) {
        MovingFileBuffer buffer(bytes, size);
        std::istream in(&buffer);
        return ErrorOf([&] { ReadPatchBytes(in); });
    };
    EXPECT_EQ(read(text, static_cast<std::streamoff>(text.size())), "");
    // The stream reports the length of `text` but holds 7 bytes more, as if the file had grown.
    EXPECT_EQ(read(text + "gain=1\n", static_cast<std::streamoff>(text.size())), kChangedWhileReadingMessage);
    // Ten bytes fewer arrive than were reported, as if the file had shrunk.
    EXPECT_EQ(read(text, static_cast<std::streamoff>(text.size()) + 10), kIncompleteReadMessage);
    // The reported size is enough for the refusal, although the bytes held are few.
    EXPECT_EQ(read(text, static_cast<std::streamoff>(kPatchTextByteLimit) + 1), kPatchTooLargeMessage);
}

} // namespace
} // namespace kestrune::io
