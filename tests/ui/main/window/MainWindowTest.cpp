// The main window on a real X display: what it builds, what it owns, its status line and its
// teardown.
#include "host/KestruneAudio.h"
#include "tests/ui/main/window/TestWindow.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::FindById;
using testing::TestWindow;

// Each component ID the window carries, and the component ID of its parent ("" = the window).
struct IdRow {
    const char* id;
    const char* parentId;
};

// Lists only IDs that are present from the start. Renaming or moving one of these components means
// changing its row here. The last two rows sit inside another listed component, so they also check
// nesting.
const IdRow kIds[] = {
    {"tools", ""},           {"sound-presets", ""},     {"undo", ""},
    {"redo", ""},            {"morph-ribbon", ""},      {"morph-a", ""},
    {"morph-b", ""},         {"morph-actions", ""},     {"performance-scroll", ""},
    {"release-stage-0", ""}, {"release-stage-1", ""},   {"release-stage-2", ""},
    {"release-stage-3", ""}, {"release-stage-4", ""},   {"open-modelling", ""},
    {"heritage-view", ""},   {"kestrune-logo", ""},     {"inspector-actions", ""},
    {"inspector-dice", "inspector-actions"},            {"inspector-lock", "inspector-actions"},
};

// Walks the whole tree below root, counting root itself. FindById hands back a single component,
// so a duplicate ID would go unnoticed without this count.
int CountIds(juce::Component& root, const juce::String& id)
{
    int count = root.getComponentID() == id ? 1 : 0;
    for (auto* child : root.getChildren())
        count += CountIds(*child, id);
    return count;
}

TEST(MainWindow, EveryFixedComponentIdSitsOnceUnderItsParent)
{
    TestWindow window;
    auto& main = window.Main();
    for (const auto& row : kIds) {
        SCOPED_TRACE(row.id);
        auto* component = FindById(main, row.id);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(CountIds(main, row.id), 1);
        // Parents are compared by pointer, so a component that was moved into a wrapper fails even
        // though its ID can still be found.
        juce::Component* expectedParent = juce::String(row.parentId).isEmpty() ? &main : FindById(main, row.parentId);
        EXPECT_EQ(component->getParentComponent(), expectedParent);
    }
}

TEST(MainWindow, StartsWithItsOwnAudioHostTheFirstFactorySoundAndOneUndoStep)
{
    TestWindow window;
    auto& main = window.Main();
    EXPECT_EQ(main.getWidth(), 1280);
    EXPECT_EQ(main.getHeight(), 800);
    EXPECT_TRUE(main.OwnsAudio());
    ASSERT_NE(main.Audio(), nullptr);
    EXPECT_EQ(main.SoundName(), "Morphed-unreal");
    // The one entry is the starting sound. There is nothing before it to return to, so CanUndo is
    // false although the history isn't empty.
    EXPECT_EQ(main.Session().History().Entries().size(), 1u);
    EXPECT_FALSE(main.Session().History().CanUndo());
    EXPECT_EQ(main.Session().Variations().Nodes().size(), 1u);
    EXPECT_TRUE(main.isTimerRunning());
    EXPECT_EQ(main.getTimerInterval(), 30);
    EXPECT_TRUE(main.isOpaque());
    // The cast is made on a pointer so that a different look-and-feel gives null and a failed
    // check instead of an exception.
    EXPECT_NE(dynamic_cast<KestruneLookAndFeel*>(&main.getLookAndFeel()), nullptr);
}

TEST(MainWindow, AGivenAudioHostIsUsedAndNeverOpened)
{
    juce::MidiKeyboardState keys;
    // Created outside the inner scope so that it outlives the window, which only borrows it. The
    // last check can then ask the host for its output after the window is gone.
    auto host = std::make_unique<KestruneAudio>(keys, false);
    {
        TestWindow window(host.get());
        EXPECT_FALSE(window.Main().OwnsAudio());
        EXPECT_EQ(window.Main().Audio(), host.get());
        // Gives the timer code a few chances to open a device, which it must not do on a host it
        // doesn't own.
        window.Tick(3);
        EXPECT_EQ(host->GetOutputName(), "No audio output");
    }
    EXPECT_EQ(host->GetOutputName(), "No audio output");
}

TEST(MainWindow, KeyboardTakesTheWindowsColours)
{
    TestWindow window;
    const auto& keyboard = window.Main().Keyboard();
    EXPECT_EQ(keyboard.findColour(juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour(0xffd9dde1));
    EXPECT_EQ(keyboard.findColour(juce::MidiKeyboardComponent::blackNoteColourId), juce::Colour(0xff191a1d));
    EXPECT_EQ(keyboard.findColour(juce::MidiKeyboardComponent::keyDownOverlayColourId), juce::Colour(0xff35c9ff));
    // With 4 as the octave of middle C, note 60 is labelled C4.
    EXPECT_EQ(keyboard.getOctaveForMiddleC(), 4);
}

// A message stays for as many ticks as its hold; the tick after, the timer's own line replaces it.
TEST(MainWindowStatus, AHeldMessageSurvivesItsHoldAndNoTickMore)
{
    TestWindow window;
    auto& main = window.Main();
    // By the rule this test checks, 151 ticks outlast a message held for up to 150.
    window.Tick(151); // past the audio error a machine without a device starts with
    EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
    EXPECT_TRUE(main.StatusText().contains("   VOICES ")) << main.StatusText();

    // A hold of 0 runs no tick before the first check, so the message shows until the next tick. A
    // hold of 90 survives 90 ticks and is replaced on the 91st. The loop pumps no messages, which
    // could let the real timer add ticks of its own.
    for (const int hold : {0, 1, 90}) {
        SCOPED_TRACE(hold);
        main.ShowStatus("OPEN / TEST.kestrune", hold);
        window.Tick(hold);
        EXPECT_EQ(main.StatusText(), "OPEN / TEST.kestrune");
        window.Tick();
        EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
    }
}

TEST(MainWindowLifecycle, BuildsAndTearsDownRepeatedly)
{
    // Each window is destroyed before the next is built in the same process, so anything a
    // teardown leaves behind meets the next construction.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TestWindow window;
        window.Tick(2);
        testing::PumpMessages(20);
    }
}

TEST(MainWindowLifecycle, TearsDownWithAnEditPendingAndTheTimerRunning)
{
    TestWindow window;
    window.Main().PushSoundToSession(true);
    // Confirms that the edit is still waiting. Pumping messages here could run the commit and
    // leave nothing pending for the teardown to deal with.
    EXPECT_TRUE(window.Main().Session().IsPending());
    // Destroyed here, with the asynchronous commit still posted.
}

TEST(MainWindowPicture, SavesAScreenshotOfTheWholeWindow)
{
    TestWindow window;
    window.Tick();
    // The picture is taken from the screen, not drawn from the component, so the window needs time
    // to be painted first.
    testing::PumpMessages(100);
    const auto picture = testing::ScreenShot(window.Main().getScreenBounds());
    // Stops the test here if the capture failed, as the size and the saved file would mean
    // nothing.
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 1280);
    EXPECT_TRUE(testing::SavePng(picture, "main-window").existsAsFile());
}

} // namespace
} // namespace kestrune::desktop
