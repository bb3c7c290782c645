// The check that keeps modal loops out of product code finds each blocking form and lets the
// asynchronous ones through.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace {

// Found from the source folder given at compile time, so the working directory does not matter.
juce::File CheckScript() { return juce::File(KESTRUNE_SOURCE_DIR).getChildFile("tests/support/check-no-modal-loops.sh"); }

// Runs the check over a tree holding one product file with `line`; true when it reports a hit.
bool CheckFlags(const juce::String& line, const juce::String& folder = "ui/main")
{
    // TemporaryFile only picks an unused name; createDirectory then makes the folder of that name
    // along with the ones below it.
    juce::TemporaryFile root;
    const auto tree = root.getFile();
    tree.getChildFile(folder).createDirectory();
    tree.getChildFile(folder).getChildFile("Panel.cpp").replaceWithText("void f() {\n    " + line + "\n}\n");
    // Both paths are quoted because the shell would split them at spaces.
    const auto command = CheckScript().getFullPathName().quoted() + " " + tree.getFullPathName().quoted() + " >/dev/null";
    const int status = std::system(command.toRawUTF8());
    // TemporaryFile does not delete a folder that still has content, so the tree is removed here.
    tree.deleteRecursively();
    // A script that fails to start also gives a non-zero status; the lines expected to pass would
    // then fail their test.
    return status != 0;
}

TEST(ModalLoopCheck, FlagsEveryBlockingForm)
{
    // Each form gets a tree of its own, so one that goes unnoticed is named in the failure instead
    // of being hidden by another hit.
    for (const char* line : {
             "window->runModalLoop();",
             "juce::MessageManager::getInstance()->runDispatchLoopUntil(100);",
             "juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, \"A\", \"B\");",
             "juce::AlertWindow::showOkCancelBox(icon, title, message);",
             "int r = menu.show();",
             "int r = menu->showAt(&button);",
             "chooser.browseForFileToOpen();",
             "chooser.browseForFileToSave(true);",
             "juce::DialogWindow::showModalDialog(\"T\", content, nullptr, colour, true);",
         })
        EXPECT_TRUE(CheckFlags(line)) << line;
}

TEST(ModalLoopCheck, PassesTheAsynchronousFormsAndSkipsTestCode)
{
    // showMessageBoxAsync begins with the flagged name showMessageBox, and ShowMessageBox differs
    // from it only in a capital, so a loose match would fail here.
    for (const char* line : {
             "menu.showMenuAsync(juce::PopupMenu::Options(), [](int) {});",
             "juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, \"A\", \"B\");",
             "window->enterModalState(true, nullptr, true);",
             "chooser->launchAsync(flags, [](const juce::FileChooser&) {});",
             "ShowMessageBox(icon, title, message);",
         })
        EXPECT_FALSE(CheckFlags(line)) << line;
    // The first test expects this call to be flagged under ui/main, so here the folder alone makes
    // the difference.
    EXPECT_FALSE(CheckFlags("juce::MessageManager::getInstance()->runDispatchLoopUntil(10);", "tests/ui"));
    EXPECT_FALSE(CheckFlags("juce::MessageManager::getInstance()->runDispatchLoopUntil(10);", "ui/testing"));
}

} // namespace
