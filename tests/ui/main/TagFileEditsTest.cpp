// Undo and redo of tag edits on real patch files in a temp folder: rewrites, files changed by
// another program, and a rollback after an injected write failure.
#include "io/PatchFile.h"
#include "io/PatchTags.h"
#include "ui/common/UiServices.h"
#include "ui/main/TagFileEdits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kestrune::desktop {
namespace {

namespace fs = std::filesystem;
using Tags = std::vector<std::string>;

// The real desktop's writes, with chosen calls (counted from 1) failing before anything is written.
class FailingWrites : public JuceUiServices {
public:
    std::set<int> failingCalls;
    int calls = 0;

    bool WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes) override
    {
        if (failingCalls.count(++calls) != 0)
            return false;
        return JuceUiServices::WriteFileAtomically(file, bytes);
    }
};

class TagFileEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
               / ("kestrune-tag-edits-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A saved patch with its tags; the session knows it by its baseline tags.
    juce::File Save(const char* name, const Tags& tags)
    {
        io::PatchDocument document;
        document.name = name;
        document.tags = tags;
        document.patch.gain = 0.4f;
        const fs::path path = folder / (std::string(name) + ".kestrune");
        io::WritePatchFile(path, document);
        const juce::File file(path.string());
        known[file] = tags;
        return file;
    }

    static Tags TagsOnDisk(const juce::File& file) { return io::ReadPatchFile(file.getFullPathName().toStdString()).tags; }

    fs::path folder;
    TagFileMap known, applied;
    FailingWrites writes;
    ScopedUiServices installed{writes};
};

TEST_F(TagFileEditsTest, UndoPutsTheOldTagsBackAndRedoTheNewOnes)
{
    const juce::File file = Save("Lead", {"lead"});
    // The browser wrote the edit; the session now believes the new tags.
    io::PatchDocument edited = io::ReadPatchFile(file.getFullPathName().toStdString());
    edited.tags = {"lead", "bright"};
    io::WritePatchFile(file.getFullPathName().toStdString(), edited);
    applied[file] = edited.tags;
    const TagFileMap afterEdit = applied;

    // Undo to the state before the edit: it names no tags for the file, so the baseline comes back.
    EXPECT_TRUE(ApplyTagFiles({}, known, applied));
    EXPECT_EQ(TagsOnDisk(file), Tags{"lead"});
    EXPECT_TRUE(applied.empty());

    EXPECT_TRUE(ApplyTagFiles(afterEdit, known, applied));
    EXPECT_EQ(TagsOnDisk(file), (Tags{"lead", "bright"}));
    EXPECT_EQ(applied, afterEdit);

    // The same tags again: nothing is read or written.
    const int callsBefore = writes.calls;
    EXPECT_FALSE(ApplyTagFiles(afterEdit, known, applied));
    EXPECT_EQ(writes.calls, callsBefore);
}

TEST_F(TagFileEditsTest, AFileChangedOutsideIsNeverOverwritten)
{
    const juce::File file = Save("Pad", {"pad"});
    const juce::File other = Save("Bass", {"bass"});
    applied[file] = {"pad", "warm"};
    applied[other] = {"bass", "deep"};
    // Another program has given the first file tags of its own.
    io::PatchDocument elsewhere = io::ReadPatchFile(file.getFullPathName().toStdString());
    elsewhere.tags = {"theirs"};
    io::WritePatchFile(file.getFullPathName().toStdString(), elsewhere);
    io::PatchDocument ours = io::ReadPatchFile(other.getFullPathName().toStdString());
    ours.tags = {"bass", "deep"};
    io::WritePatchFile(other.getFullPathName().toStdString(), ours);
    const TagFileMap before = applied;
    const int callsBefore = writes.calls;

    try {
        ApplyTagFiles({}, known, applied);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), kTagsChangedOutsideMessage);
    }
    EXPECT_EQ(writes.calls, callsBefore);
    EXPECT_EQ(TagsOnDisk(file), Tags{"theirs"});
    EXPECT_EQ(TagsOnDisk(other), (Tags{"bass", "deep"}));
    EXPECT_EQ(applied, before);
}

// Three files to rewrite and the third write fails: the second and then the first get their tags
// back. When the first one's restore fails too, the message names it.
TEST_F(TagFileEditsTest, AFailedThirdWriteRollsBackTheSecondAndTheFirst)
{
    struct Row {
        const char* name;
        std::set<int> failingCalls; // 1..3 the writes, 4 and 5 the restores of the second and the first
        bool firstRestored;
    };
    const Row rows[] = {{"restores succeed", {3}, true}, {"first restore fails", {3, 5}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        known.clear();
        applied.clear();
        const juce::File files[] = {Save("A", {"one"}), Save("B", {"two"}), Save("C", {"three"})};
        TagFileMap wanted;
        for (const auto& file : files)
            wanted[file] = {"new"};
        writes.calls = 0;
        writes.failingCalls = row.failingCalls;

        try {
            ApplyTagFiles(wanted, known, applied);
            ADD_FAILURE() << "no error";
        } catch (const io::TagEditFailure& failure) {
            const std::string message = failure.what();
            EXPECT_EQ(message.rfind("Could not update saved patch tags: ", 0), 0u) << message;
            const std::string first = files[0].getFullPathName().toStdString();
            EXPECT_EQ(message.find(first) != std::string::npos, !row.firstRestored) << message;
            EXPECT_EQ(failure.NotRestored().size(), row.firstRestored ? 0u : 1u);
        }
        EXPECT_EQ(writes.calls, 5);
        EXPECT_EQ(TagsOnDisk(files[0]), row.firstRestored ? Tags{"one"} : Tags{"new"});
        EXPECT_EQ(TagsOnDisk(files[1]), Tags{"two"});
        EXPECT_EQ(TagsOnDisk(files[2]), Tags{"three"});
        EXPECT_TRUE(applied.empty());
    }
}

TEST_F(TagFileEditsTest, ALaterTagFileOfTheSamePathWins)
{
    const auto state = juce::parseXML("<KestruneUndo><TagFile path=\"/x/a.kestrune\" tags=\"one, Two\"/>"
                                      "<TagFile path=\"/x/b.kestrune\" tags=\"\"/>"
                                      "<TagFile path=\"/x/a.kestrune\" tags=\"three,,four\"/></KestruneUndo>");
    ASSERT_NE(state, nullptr);
    const TagFileMap wanted = WantedTagFiles(*state);
    ASSERT_EQ(wanted.size(), 2u);
    EXPECT_EQ(wanted.at(juce::File("/x/a.kestrune")), (Tags{"three", "four"}));
    EXPECT_TRUE(wanted.at(juce::File("/x/b.kestrune")).empty());
}

} // namespace
} // namespace kestrune::desktop
