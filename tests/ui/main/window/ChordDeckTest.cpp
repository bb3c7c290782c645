// The chord deck of a real window: its DICE/LOCK strip edits the working patch as one
// "Chord panel" step, stays bound to the sound the window shows, and SKETCH turns the pads on.
#include "model/LockPanels.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "ui/sequence/ChordKeyboardView.h"
#include "ui/testing/ComponentSearch.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

// Works the deck's buttons inside a whole window and checks the result in the working patch, the
// history and the deck itself. Clicks and commits are asynchronous, so each action is followed by
// a short pump before anything is read. Step counts are taken after the chord keyboard has been
// enabled and committed, so that they measure only the clicks that follow. A button that is not
// found throws, which ends the test with the missing id.
juce::Button& DeckButton(MainComponent& main, const juce::String& id)
{
    auto* button = testing::FindAs<juce::Button>(main, "chord-keyboard/" + id);
    if (button == nullptr)
        throw std::runtime_error(("no " + id).toStdString());
    return *button;
}

TEST(ChordDeck, LockIsOneChordPanelStepThatUndoPutsBack)
{
    QuietWindow window;
    auto& main = window.Main();
    main.EnableChordKeyboard();
    testing::PumpMessages(10); // its step commits asynchronously
    auto* deck = testing::FindAs<ChordKeyboardView>(main, "chord-keyboard");
    ASSERT_NE(deck, nullptr);
    EXPECT_TRUE(deck->isVisible());
    auto* strip = testing::FindByPath(main, "chord-keyboard/chords-actions");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(deck->getHeight(), 108);
    // The bottom row starts at 108 - 36 = 72, and a strip 24 high is centred in its 36 with (36 -
    // 24) / 2 = 6 above it.
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(deck->getWidth() - 90, 72 + 6, 90, 24))
        << "the right end of the deck's bottom 36-pixel row";
    juce::Button& lock = DeckButton(main, "chords-lock");
    const auto steps = main.Session().History().Entries().size();

    struct Row {
        bool locked;
        const char* text;
    };
    // Each click flips the lock and commits a step of its own, so the order matters: the last
    // click unlocks, and the undo below therefore has to bring LOCKED back.
    for (const Row row : {Row{true, "LOCKED"}, Row{false, "LOCK"}}) {
        SCOPED_TRACE(row.text);
        lock.triggerClick();
        testing::PumpMessages(10);
        EXPECT_EQ(main.WorkingPatch().lock.panel[dsp::kPanelKeyboard], row.locked);
        EXPECT_EQ(main.Session().History().Entries().back().label, "Chord panel");
        EXPECT_EQ(lock.getButtonText(), row.text);
        // The deck holds its own patch besides the window's working one. Both are checked, since a
        // deck left with an older patch would draw the wrong state and edit from it.
        EXPECT_EQ(deck->HeldPatch().lock.panel[dsp::kPanelKeyboard], row.locked);
    }
    EXPECT_EQ(main.Session().History().Entries().size(), steps + 2);

    main.StepUndo(false);
    EXPECT_TRUE(main.WorkingPatch().lock.panel[dsp::kPanelKeyboard]);
    EXPECT_EQ(lock.getButtonText(), "LOCKED") << "the strip follows the sound undo brought back";
    EXPECT_FALSE(DeckButton(main, "chords-dice").isEnabled()) << "a locked panel cannot be rolled";
}

TEST(ChordDeck, DiceRollsTheChordPadsOfACopyIntoTheSound)
{
    QuietWindow window;
    auto& main = window.Main();
    main.EnableChordKeyboard();
    testing::PumpMessages(10); // its step commits asynchronously
    juce::Button& dice = DeckButton(main, "chords-dice");
    ASSERT_TRUE(dice.isEnabled());
    const auto steps = main.Session().History().Entries().size();
    dice.triggerClick();
    testing::PumpMessages(10);
    // A roll is one step however many pads it changes, so one undo is enough to take it back.
    EXPECT_EQ(main.Session().History().Entries().size(), steps + 1);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Chord panel");
    EXPECT_TRUE(main.WorkingPatch().keyboard.enabled) << "the roll keeps the pads on";
}

TEST(ChordDeck, SketchTurnsTheChordKeysOn)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* deck = testing::FindAs<ChordKeyboardView>(main, "chord-keyboard");
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(deck->onSketch);
    // The callback is run directly and nothing has called EnableChordKeyboard before it, so the
    // history entry checked below comes from the sketch action.
    deck->onSketch();
    testing::PumpMessages(10);
    EXPECT_TRUE(main.WorkingPatch().keyboard.enabled);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Enable chord keyboard");
    EXPECT_TRUE(deck->isVisible());
}

} // namespace
} // namespace kestrune::desktop
