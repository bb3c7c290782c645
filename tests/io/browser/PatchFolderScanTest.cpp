/*
 * Builds real folder trees on disk, runs IndexPatchFolder over them and checks both halves of its
 * result: the tree of nodes and the flat list of patches with their tags. Each test owns a
 * LibraryTree that is deleted when the test ends, so no files pass from one test to another. Small
 * helpers pick nodes and entries out of the index by name and return pointers into it, so the
 * index has to outlive them.
 */
#include "io/browser/PatchFolderScan.h"
#include "io/core/OperationCancelled.h"
#include "tests/io/browser/LibraryTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace kestrune::desktop {
namespace {

namespace fs = std::filesystem;
using testing::LibraryTree;

// Keeps the stored order, so a comparison with a list of names checks the sorting as well as the
// contents.
std::vector<std::string> ChildNames(const BrowserNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back(child.file.filename().string());
    return names;
}

const BrowserNode* Child(const BrowserNode& node, const std::string& name)
{
    for (const auto& child : node.children)
        if (child.file.filename() == name)
            return &child;
    return nullptr;
}

// Matches the entry's name, which has no extension: the file Cello.kestrune is found as "Cello".
// With equal names in several folders the first one in the list is returned.
const BrowserPatchEntry* Entry(const BrowserIndex& index, const std::string& name)
{
    for (const auto& entry : index.patches)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Growing a file with ftruncate fills it up with zero bytes after the existing text, so a tags
// line at the head stays readable. The ASSERT macros return from the function they stand in, so it
// has to return void.
void Sized(const fs::path& file, off_t bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

TEST(PatchFolderScan, ListsFoldersFirstThenPatchFilesInAnyCaseAndLeavesTheRestOut)
{
    LibraryTree tree;
    tree.Patch("b.kestrune");
    tree.Patch("A.KESTRUNE");
    tree.File("notes.txt", "hello");
    tree.Folder("Zeta");
    tree.Folder("alpha");
    tree.Patch(".hidden.kestrune");
    tree.Patch(".hiddenFolder/inside.kestrune");
    tree.Folder("plain.kestrune"); // a folder keeps its place among the folders
    // A pipe has the right extension but is no regular file. Opening one for reading normally
    // blocks until a writer comes, so a scan that tried to read its tags would hang here.
    ASSERT_EQ(::mkfifo((tree.Root() / "pipe.kestrune").c_str(), 0600), 0);

    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    EXPECT_EQ(index.root, tree.Root());
    EXPECT_TRUE(index.tree.isDirectory);
    // Within each group case is ignored: alpha comes before Zeta, and A.KESTRUNE before
    // b.kestrune. The dot names, the text file and the pipe are absent.
    EXPECT_EQ(ChildNames(index.tree),
              (std::vector<std::string>{"alpha", "plain.kestrune", "Zeta", "A.KESTRUNE", "b.kestrune"}));
    // The patch inside the hidden folder is missing too, so a hidden folder is not entered at all.
    ASSERT_EQ(index.patches.size(), 2u);
    EXPECT_EQ(index.patches[0].name, "A");
    EXPECT_EQ(index.patches[1].name, "b");
    EXPECT_EQ(index.patches[1].factoryIndex, -1);
    EXPECT_EQ(index.patches[1].file, tree.Root() / "b.kestrune");
    const BrowserNode* folder = Child(index.tree, "Zeta");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isDirectory);
    EXPECT_TRUE(folder->sizeText.empty());
    EXPECT_FALSE(folder->dateText.empty());
    EXPECT_FALSE(index.tooDeep);
}

TEST(PatchFolderScan, FindsPatchesInSubfoldersSortedByNameAcrossFolders)
{
    LibraryTree tree;
    tree.Patch("deep/er/Cello.kestrune", "strings");
    tree.Patch("banjo.kestrune");
    tree.Patch("deep/Accordion.kestrune");
    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    std::vector<std::string> names;
    for (const auto& entry : index.patches)
        names.push_back(entry.name);
    // The list ignores where a patch lies: Accordion from deep precedes banjo from the root, and
    // Cello from deep/er comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"Accordion", "banjo", "Cello"}));
    EXPECT_EQ(Entry(index, "Cello")->tags, std::vector<std::string>{"strings"});
    const BrowserNode* er = Child(*Child(index.tree, "deep"), "er");
    ASSERT_NE(er, nullptr);
    EXPECT_EQ(ChildNames(*er), std::vector<std::string>{"Cello.kestrune"});
}

// Where the tags line sits and how it is written decides what the probe finds.
TEST(PatchFolderScan, TagProbeReadsTheFirstEightLinesOnly)
{
    // Tags come back trimmed, in lower case and without repeats: "Bass, lead, bass" gives bass and
    // lead. A carriage return or a zero byte ends a line just as a newline does. The zeroBreak
    // text needs its explicit length, 17 characters, the zero byte and 11 more making 29, because
    // a string built from the bare literal would stop at the zero.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> tags;
    } cases[] = {
        {"line3", "KESTRUNE_PATCH=18\nname=x\ntags=Bass, lead, bass\n", {"bass", "lead"}},
        {"line8", "KESTRUNE_PATCH=18\n2=1\n3=1\n4=1\n5=1\n6=1\n7=1\ntags=pad\n", {"pad"}},
        {"line9", "KESTRUNE_PATCH=18\n2=1\n3=1\n4=1\n5=1\n6=1\n7=1\n8=1\ntags=pad\n", {}},
        {"capital", "KESTRUNE_PATCH=18\nTags=pad\n", {}},
        {"crBreaks", "KESTRUNE_PATCH=18\rname=x\r\ntags=keys\rmore=1", {"keys"}},
        {"zeroBreak", std::string("KESTRUNE_PATCH=18\0tags=glass\n", 29), {"glass"}},
        {"noTags", "KESTRUNE_PATCH=18\nname=x\n", {}},
        {"lastLineUnended", "KESTRUNE_PATCH=18\ntags=drone", {"drone"}},
        {"empty", "", {}},
    };
    LibraryTree tree;
    // All cases lie in one folder and are scanned together; the case name becomes the file name,
    // by which the entry is found again below.
    for (const auto& c : cases)
        tree.File(std::string(c.name) + ".kestrune", c.bytes);
    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    for (const auto& c : cases) {
        const BrowserPatchEntry* entry = Entry(index, c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->tags, c.tags) << c.name;
    }
}

TEST(PatchFolderScan, PatchesOverFourMebibytesAreListedButNotIndexed)
{
    LibraryTree tree;
    // Four mebibytes is 4 * 1024 * 1024 = 4194304 bytes. The limit itself still counts as small
    // enough, and one byte more does not.
    Sized(tree.Patch("limit.kestrune", "big"), 4194304);
    Sized(tree.Patch("over.kestrune", "big"), 4194305);
    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    EXPECT_EQ(ChildNames(index.tree), (std::vector<std::string>{"limit.kestrune", "over.kestrune"}));
    // One byte vanishes in rounding, so both files show the same size text; only the patch list
    // tells them apart.
    EXPECT_EQ(Child(index.tree, "limit.kestrune")->sizeText, "4.0 MB");
    EXPECT_EQ(Child(index.tree, "over.kestrune")->sizeText, "4.0 MB");
    ASSERT_EQ(index.patches.size(), 1u);
    EXPECT_EQ(index.patches[0].name, "limit");
    EXPECT_EQ(index.patches[0].tags, std::vector<std::string>{"big"});
}

TEST(PatchFolderScan, LinksAreListedButNeverEntered)
{
    LibraryTree tree;
    tree.Patch("real/inside.kestrune");
    tree.Link("toReal", tree.Root() / "real");
    // This link points at the folder that holds it. A scan that followed it would go on through
    // loop/back/back until some limit stopped it.
    tree.Link("loop/back", tree.Root() / "loop");
    tree.Link("toPatch.kestrune", tree.Root() / "real" / "inside.kestrune");
    tree.Link("broken.kestrune", tree.Root() / "missing.kestrune");
    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    // A link is sorted by what it points to: toReal stands among the folders, toPatch.kestrune
    // among the files. The link without a target is left out.
    EXPECT_EQ(ChildNames(index.tree), (std::vector<std::string>{"loop", "real", "toReal", "toPatch.kestrune"}));
    const BrowserNode* link = Child(index.tree, "toReal");
    EXPECT_TRUE(link->isDirectory);
    EXPECT_TRUE(link->children.empty());
    const BrowserNode* back = Child(*Child(index.tree, "loop"), "back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isDirectory);
    EXPECT_TRUE(back->children.empty());
    ASSERT_EQ(index.patches.size(), 2u); // the real file and the link to it
    EXPECT_EQ(index.patches[0].name, "inside");
    EXPECT_EQ(index.patches[1].name, "toPatch");
}

TEST(PatchFolderScan, ALinkedRootGivesAnEmptyTree)
{
    LibraryTree tree;
    tree.Patch("real/inside.kestrune");
    const fs::path link = tree.Link("root-link", tree.Root() / "real");
    // A root that is itself a link is not followed either, yet it raises no error, unlike a
    // missing folder. The index still reports the path it was given.
    const BrowserIndex index = IndexPatchFolder(link, {});
    EXPECT_EQ(index.root, link);
    EXPECT_TRUE(index.tree.children.empty());
    EXPECT_TRUE(index.patches.empty());
}

TEST(PatchFolderScan, SeventyLevelsStopAtTheDepthLimit)
{
    LibraryTree tree;
    std::string path;
    for (int level = 1; level <= 70; ++level)
        path += std::string(level > 1 ? "/L" : "L") + std::to_string(level);
    tree.Folder(path);
    tree.Patch(path + "/bottom.kestrune");
    // Cutting the path before "/L64" leaves L1/.../L63, so this patch sits in the deepest folder
    // whose contents are still read. bottom.kestrune, in L70, must not turn up.
    tree.Patch(path.substr(0, path.find("/L64")) + "/at63.kestrune");

    const BrowserIndex index = IndexPatchFolder(tree.Root(), {});
    EXPECT_TRUE(index.tooDeep);
    const BrowserNode* node = &index.tree;
    for (int level = 1; level <= 64; ++level) {
        node = Child(*node, "L" + std::to_string(level));
        ASSERT_NE(node, nullptr) << level;
    }
    EXPECT_TRUE(node->children.empty()); // L64 lies at depth 64
    ASSERT_EQ(index.patches.size(), 1u);
    EXPECT_EQ(index.patches[0].name, "at63");
}

TEST(PatchFolderScan, MissingFoldersAreUnavailable)
{
    LibraryTree tree;
    const fs::path file = tree.Patch("file.kestrune");
    // A path that does not exist, a path to a file and an empty path must all give the same error.
    // An exception of another type would pass the handler and fail the test.
    for (const fs::path& folder : {tree.Root() / "gone", file, fs::path()}) {
        try {
            IndexPatchFolder(folder, {});
            ADD_FAILURE() << folder;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Folder is unavailable") << folder;
        }
    }
}

TEST(PatchFolderScan, AStopRequestedMidWalkCancelsTheScan)
{
    LibraryTree tree;
    // The names run from f1000 to f1299. Having four digits each, they sort the same way as text
    // and as numbers, which makes f1299 the last by name.
    for (int i = 0; i < 300; ++i)
        tree.Patch(std::string("f") + std::to_string(1000 + i) + "/p.kestrune", "x");
    std::stop_source midWalk;
    const fs::path early = tree.Folder("f1299"); // entered first: 299 folders remain
    // The watch has to be in place before the scan starts. Its stop comes from another thread,
    // slightly after the folder is opened, so enough folders must remain for the scan to notice it
    // before finishing.
    testing::StopWhenOpened watch(early, midWalk);
    ASSERT_TRUE(watch.Watching());
    EXPECT_THROW(IndexPatchFolder(tree.Root(), midWalk.get_token()), core::OperationCancelled);
    // The second case has the stop requested before the scan begins, so it depends on no timing.
    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(IndexPatchFolder(tree.Root(), before.get_token()), core::OperationCancelled);
}

} // namespace
} // namespace kestrune::desktop
