/*
 * Drives a BrowserTree with indexes scanned from real temporary folders and checks its rows,
 * clicks, selection and painting. Scan turns the folder tree into a shared index, SetIndex hands
 * it to the view, and Row finds a visible row by file name. Changes on disk reach the view only
 * through another Scan and SetIndex. The last test needs no tree and compares size texts with
 * JUCE's own.
 */
#include "io/browser/BrowserEntryTexts.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using namespace testing;

// Keeps the file and the button state of each reported click at the same index of two vectors.
struct ClickRecorder : juce::FileBrowserListener {
    std::vector<juce::File> clicked;
    std::vector<bool> right;
    void selectionChanged() override {}
    void fileClicked(const juce::File& file, const juce::MouseEvent& event) override
    {
        clicked.push_back(file);
        right.push_back(event.mods.isRightButtonDown());
    }
    void fileDoubleClicked(const juce::File&) override {}
    void browserRootChanged(const juce::File&) override {}
};

// Passes false for remembering, so these scans leave the remembered folder as it was.
std::shared_ptr<const BrowserIndex> Scan(const LibraryTree& tree)
{
    return std::make_shared<const BrowserIndex>(BuildBrowserIndex(ToFile(tree.Root()), false, {}));
}

// Searches only the rows currently shown, so a file inside a closed folder gives nullptr. The view
// owns the item; look it up again after SetIndex, as the tests do, instead of keeping the pointer.
juce::TreeViewItem* Row(BrowserTree& view, const juce::String& name)
{
    for (int i = 0; i < view.getNumRowsInTree(); ++i)
        if (auto* item = dynamic_cast<BrowserTree::Item*>(view.getItemOnRow(i)); item && ToFile(item->Node().file).getFileName() == name)
            return item;
    return nullptr;
}

TEST(BrowserTree, OpenFoldersStayOpenAcrossRescansAndShowTheNewContent)
{
    LibraryTree tree;
    tree.Patch("keep/one.kestrune");
    tree.Patch("drop/two.kestrune");
    tree.Folder("empty");
    BrowserTree view;
    view.setSize(300, 400);
    view.SetIndex(Scan(tree));
    // The three rows are keep, drop and empty; the two patches are hidden while their folders are
    // closed.
    EXPECT_EQ(view.getNumRowsInTree(), 3); // the root folder itself is never a row
    auto* empty = Row(view, "empty");
    empty->setOpen(true);
    EXPECT_EQ(empty->getNumSubItems(), 0);
    Row(view, "keep")->setOpen(true);
    EXPECT_NE(Row(view, "one.kestrune"), nullptr);

    tree.Patch("keep/added.kestrune");
    std::filesystem::remove_all(tree.Root() / "drop");
    // The rescan must drop the deleted folder and add the new patch, yet leave keep open.
    view.SetIndex(Scan(tree));
    EXPECT_EQ(Row(view, "drop"), nullptr);
    ASSERT_NE(Row(view, "keep"), nullptr);
    EXPECT_TRUE(Row(view, "keep")->isOpen());
    EXPECT_NE(Row(view, "added.kestrune"), nullptr);
    EXPECT_NE(Row(view, "one.kestrune"), nullptr);
}

TEST(BrowserTree, OnlyFileRowsReportClicksAndFolderRowsOpenOnADoubleClick)
{
    LibraryTree tree;
    tree.Patch("folder/inner.kestrune");
    tree.Patch("top.kestrune");
    BrowserTree view;
    view.setSize(300, 400);
    ClickRecorder recorder;
    view.addListener(&recorder);
    view.SetIndex(Scan(tree));
    PumpMessages(0); // row components come asynchronously
    PassRowPressesToTree(view);

    Click(view, {40.0f, 10.0f}); // the folder row
    EXPECT_TRUE(recorder.clicked.empty());
    EXPECT_FALSE(Row(view, "folder")->isOpen());
    // The last argument is the click count, so this is the second click of a double click.
    Click(view, {40.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_TRUE(Row(view, "folder")->isOpen());
    // Opening the folder adds a row whose component is also built asynchronously, so pumping and
    // passing presses through are repeated.
    PumpMessages(0);
    PassRowPressesToTree(view);
    // Rows are 20 high: y 50 is the middle of the third row, after folder and inner.kestrune.
    Click(view, {40.0f, 50.0f}, juce::ModifierKeys::rightButtonModifier); // top.kestrune, below inner
    ASSERT_EQ(recorder.clicked.size(), 1u);
    EXPECT_EQ(recorder.clicked[0], ToFile(tree.Root() / "top.kestrune"));
    EXPECT_TRUE(recorder.right[0]);

    view.setSelectedFile(ToFile(tree.Root() / "folder" / "inner.kestrune"));
    EXPECT_EQ(view.getNumSelectedFiles(), 1);
    EXPECT_EQ(view.getSelectedFile(0), ToFile(tree.Root() / "folder" / "inner.kestrune"));
    view.deselectAllFiles();
    EXPECT_EQ(view.getNumSelectedFiles(), 0);
    // The recorder is declared after the view and so destroyed first; it has to be unregistered
    // before that.
    view.removeListener(&recorder);
}

TEST(BrowserTree, RowsOutliveNothingTheyReferTo)
{
    LibraryTree tree;
    tree.Patch("folder/inner.kestrune");
    BrowserTree view;
    view.setSize(300, 400);
    view.SetIndex(Scan(tree));
    Row(view, "folder")->setOpen(true);
    juce::Image image(juce::Image::ARGB, 300, 400, true);
    juce::Graphics g(image);
    view.paintEntireComponent(g, false); // rows paint from the index the tree shares
    view.SetIndex(nullptr);
    EXPECT_EQ(view.getNumRowsInTree(), 0);
}

TEST(BrowserTree, SizeTextsMatchTheFrameworksDescription)
{
    // The sizes sit on and beside the powers of 1024, where a unit or its rounding could change;
    // the last one needs more than 32 bits.
    for (const juce::int64 bytes : {0LL, 1LL, 2LL, 1023LL, 1024LL, 1500LL, 1048575LL, 1048576LL, 4194304LL,
                                    4194305LL, 1073741823LL, 1073741824LL, 5000000000LL})
        EXPECT_EQ(juce::String(SizeDescription(static_cast<std::uintmax_t>(bytes))),
                  juce::File::descriptionOfSizeInBytes(bytes))
            << bytes;
}

} // namespace
} // namespace kestrune::desktop
