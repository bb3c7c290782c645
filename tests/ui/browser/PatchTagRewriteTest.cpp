/*
 * Checks how the tags of a patch are rewritten on disk, through the browser's right-click dialog
 * and by direct calls of ReplacePatchTags. The dialog tests share TagEditing, which clicks the
 * patch, answers the dialog from a script and records what the browser's callbacks report. The
 * direct tests pass their own move function, the step that puts the finished temporary file in the
 * patch's place, so they can refuse the move or show that it is not reached. The failure tests
 * then compare the bytes of the patch with what it held before the rewrite.
 */
#include "io/PatchFile.h"
#include "io/core/OperationCancelled.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "ui/testing/ScriptedUiServices.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace kestrune::desktop {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Tags = std::vector<std::string>;

std::string Bytes(const fs::path& file)
{
    // Binary mode leaves line ends untranslated, so comparisons with kOldPatch are byte for byte
    // on Windows too. A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> TempFilesIn(const fs::path& folder)
{
    // Looks only at the folder itself, not below it, which suffices because the temporary file is
    // created beside the patch.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("_temp") != std::string::npos
            || entry.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// The message a rewrite of `file` (tags bass and lead expected) fails with; empty when it succeeds.
std::string RewriteFailure(const fs::path& file, const TagFileMover& move)
{
    try {
        // The empty braces are a default stop token, on which no stop can ever be requested.
        ReplacePatchTags(ToFile(file), {"x"}, {"bass", "lead"}, {}, move);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// An old-format patch holding the tags bass and lead.
const char* const kOldPatch = "KESTRUNE_PATCH=14\nname=Old\ntags=bass, lead\n";

// A desktop that lets a test act while the tag dialog is open, before it is answered.
struct DialogDesktop : ScriptedUiServices {
    std::function<void()> whileOpen;
    void ShowTextDialog(const juce::String& title, const juce::String& message, const juce::String& initialText,
                        std::function<void(bool, juce::String)> done) override
    {
        // The hook is cleared before it runs, so it acts on one dialog only and would not run
        // again if it opened another dialog itself.
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
        ScriptedUiServices::ShowTextDialog(title, message, initialText, std::move(done));
    }
};

// One patch, a scripted desktop and a scanned browser with recording callbacks. The callbacks
// capture this, so the object has to stay where it was constructed.
struct TagEditing {
    // The patch is written in the initialiser list, before the body creates the browser, so the
    // first scan already finds it as row 0.
    explicit TagEditing(LibraryTree& library) : tree(library), file(library.File("song.kestrune", kOldPatch))
    {
        scanned = std::make_unique<ScannedBrowser>(ScanningFirst(library.Root()));
        auto& browser = scanned->browser;
        browser.onTagSaveChanged = [this] { ++tagSaveChanges; };
        browser.onTagsChanged = [this](const juce::File& changed, const Tags& oldTags, const Tags& newTags) {
            changes.push_back({changed, oldTags, newTags});
            // Sampled inside the callback, because the saving state has ended by the time a test
            // can ask from outside.
            savingInsideCallback = scanned->browser.IsSavingTags();
        };
    }

    // Right-clicks the patch and answers the tag dialog with `answer` (nullopt cancels).
    void EditWith(std::optional<juce::String> answer, const std::function<void()>& whileOpen = {})
    {
        auto& browser = scanned->browser;
        desktop.textAnswers.push_back(std::move(answer));
        desktop.whileOpen = whileOpen;
        // Remembering the count lets a second edit in the same test wait for its own dialog
        // instead of being satisfied by the first one.
        const auto shown = desktop.textDialogsShown.size();
        ClickRow(browser, 0, juce::ModifierKeys::rightButtonModifier);
        // A failed ASSERT here returns only from this helper; the calling test goes on with its
        // own checks.
        ASSERT_TRUE(PumpUntil([&] { return desktop.textDialogsShown.size() > shown; }));
        ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
        PumpMessages(30);
    }

    LibraryTree& tree;
    fs::path file;
    // Declared before scanned and so destroyed after it: the browser does not outlive the desktop
    // that answers its dialogs.
    DialogDesktop desktop;
    std::unique_ptr<ScannedBrowser> scanned;
    int tagSaveChanges = 0;
    bool savingInsideCallback = false;
    std::vector<PatchTagChange> changes;
};

TEST(PatchTagRewrite, SavingRewritesTheWholePatchInTheCurrentFormat)
{
    LibraryTree tree;
    TagEditing editing(tree);
    editing.EditWith(juce::String("Bass, Pad, pad"));
    EXPECT_EQ(editing.desktop.textDialogsShown, std::vector<juce::String>{"Patch tags"});
    ASSERT_EQ(editing.changes.size(), 1u);
    EXPECT_EQ(editing.changes[0].file, ToFile(editing.file));
    EXPECT_EQ(editing.changes[0].oldTags, (Tags{"bass", "lead"}));
    // The typed "Bass, Pad, pad" is lower-cased and the repeated pad dropped.
    EXPECT_EQ(editing.changes[0].newTags, (Tags{"bass", "pad"}));
    EXPECT_TRUE(editing.savingInsideCallback);
    EXPECT_FALSE(editing.scanned->browser.IsSavingTags());
    // Two notifications for one edit: one when saving begins and one when it ends.
    EXPECT_EQ(editing.tagSaveChanges, 2);
    const std::string text = Bytes(editing.file);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this header. The old file said 14.
    EXPECT_EQ(text.rfind("KESTRUNE_PATCH=18\n", 0), 0u);
    EXPECT_NE(text.find("\ntags=bass, pad\n"), std::string::npos);
    EXPECT_EQ(io::ReadPatchFile(editing.file).name, "Old");
    EXPECT_TRUE(TempFilesIn(tree.Root()).empty());
    // The rescan after the change shows the new tags in the filter.
    EXPECT_EQ(TagFilterBox(editing.scanned->browser).getItemText(2), "pad");
}

TEST(PatchTagRewrite, ClearingTheTextRemovesTheTagsAndCancellingTouchesNothing)
{
    LibraryTree tree;
    TagEditing editing(tree);
    // nullopt stands for the Cancel button, whereas the empty string below is a confirmed answer
    // that asks for no tags.
    editing.EditWith(std::nullopt);
    EXPECT_TRUE(editing.changes.empty());
    EXPECT_EQ(Bytes(editing.file), kOldPatch);

    editing.EditWith(juce::String(""));
    ASSERT_EQ(editing.changes.size(), 1u);
    EXPECT_TRUE(editing.changes[0].newTags.empty());
    // The whole tags line disappears; it is not left behind with an empty value.
    EXPECT_EQ(Bytes(editing.file).find("tags="), std::string::npos);
}

TEST(PatchTagRewrite, TagsChangedWhileTheDialogWasOpenAreKept)
{
    LibraryTree tree;
    TagEditing editing(tree);
    const std::string other = "KESTRUNE_PATCH=18\nname=Old\ntags=other\n";
    // The hook replaces the file while the dialog is open. The dialog was opened on bass and lead,
    // the disk now says other, and saving mine would silently discard that change, so the rewrite
    // is refused.
    editing.EditWith(juce::String("mine"), [&] { tree.File("song.kestrune", other); });
    EXPECT_TRUE(editing.changes.empty());
    EXPECT_EQ(Status(editing.scanned->browser),
              "TAGS ERROR / Patch tags changed while the tag editor was open; reopen it to edit the latest tags");
    EXPECT_EQ(Bytes(editing.file), other);
    EXPECT_TRUE(Button(editing.scanned->browser, "TAGS...").isEnabled());
}

TEST(PatchTagRewrite, AFailedTemporaryWriteLeavesThePatchAndNoTemporaryFile)
{
    LibraryTree tree;
    // The temporary name adds "_temp" and eight digits: past the file system's name limit.
    const fs::path file = tree.File(std::string(244, 'n') + ".kestrune", kOldPatch);
    // The move must not be reached, since there is no complete temporary file to put in place of
    // the patch.
    EXPECT_EQ(RewriteFailure(file, [](const juce::File&, const juce::File&) {
                  ADD_FAILURE() << "moved an unwritten file";
                  return std::error_code();
              }),
              "cannot write Kestrune patch");
    EXPECT_EQ(Bytes(file), kOldPatch);
    EXPECT_TRUE(TempFilesIn(tree.Root()).empty());
}

TEST(PatchTagRewrite, AFailedMoveReportsTheSystemsReasonAndLeavesNoTemporaryFile)
{
    LibraryTree tree;
    const fs::path file = tree.File("held.kestrune", kOldPatch);
    juce::File movedFrom;
    const TagFileMover refused = [&](const juce::File& temporary, const juce::File&) {
        movedFrom = temporary;
        // The new content is on disk before the move is tried, so the empty list at the end shows
        // that the file was removed after the refusal.
        EXPECT_TRUE(temporary.existsAsFile());
        return std::make_error_code(std::errc::permission_denied);
    };
    // The expected text is built from the same error code, because the system's wording differs
    // between platforms.
    EXPECT_EQ(RewriteFailure(file, refused),
              "Could not replace patch tags: " + std::make_error_code(std::errc::permission_denied).message());
    EXPECT_TRUE(movedFrom.getFileName().startsWith("held_temp")) << movedFrom.getFileName();
    EXPECT_TRUE(movedFrom.getFileName().endsWith(".kestrune"));
    // A temporary file beside the patch normally shares its file system, where the replacement can
    // be a rename instead of a copy.
    EXPECT_EQ(movedFrom.getParentDirectory(), ToFile(tree.Root()));
    EXPECT_EQ(Bytes(file), kOldPatch);
    EXPECT_TRUE(TempFilesIn(tree.Root()).empty());
}

TEST(PatchTagRewrite, ACancelledRewriteChangesNothing)
{
    LibraryTree tree;
    const fs::path file = tree.File("song.kestrune", kOldPatch);
    std::stop_source source;
    const TagFileMover stopFirst = [&](const juce::File&, const juce::File&) {
        ADD_FAILURE() << "moved after a stop";
        return std::error_code();
    };
    // Requested before the call, so the rewrite finds the stop already set and has to throw before
    // it reaches the move.
    source.request_stop();
    EXPECT_THROW(ReplacePatchTags(ToFile(file), {"x"}, {"bass", "lead"}, source.get_token(), stopFirst),
                 core::OperationCancelled);
    EXPECT_EQ(Bytes(file), kOldPatch);
}

TEST(PatchTagRewrite, WhileARewriteIsPendingNoOtherTagEditStarts)
{
    LibraryTree tree;
    TagEditing editing(tree);
    auto& browser = editing.scanned->browser;
    editing.desktop.textAnswers.push_back(juce::String("first"));
    ClickRow(browser, 0, juce::ModifierKeys::rightButtonModifier);
    // Waits for the start of the save, not its end: the second right-click below must fall into
    // the time when the rewrite is pending.
    ASSERT_TRUE(PumpUntil([&] { return browser.IsSavingTags(); }));
    EXPECT_FALSE(Button(browser, "TAGS...").isEnabled());
    ClickRow(browser, 0, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE(PumpUntil([&] { return !browser.isTimerRunning(); }));
    PumpMessages(30);
    // One dialog in total, so the second right-click was ignored and not queued for later.
    EXPECT_EQ(editing.desktop.textDialogsShown.size(), 1u);
    ASSERT_EQ(editing.changes.size(), 1u);
    EXPECT_EQ(editing.changes[0].newTags, Tags{"first"});
}

} // namespace
} // namespace kestrune::desktop
