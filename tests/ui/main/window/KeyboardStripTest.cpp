// The keyboard and sequencer strips of a real window: octave, voice mode, sequence length,
// pages and steps, clicked as a user clicks them.
#include "host/KestruneAudio.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/ComponentSearch.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::FindButtonByText;
using testing::HasLabel;
using testing::QuietWindow;
using testing::TestWindow;

// CharPointer_UTF8 makes JUCE read the bytes as UTF-8, because its plain char constructor expects
// ASCII. The tests find buttons by comparing text, so these must equal the labels exactly.
const juce::String kPrev = juce::String(juce::CharPointer_UTF8("\xe2\x97\x80"));
const juce::String kNext = juce::String(juce::CharPointer_UTF8("\xe2\x96\xb6"));
const juce::String kEnd = juce::String(juce::CharPointer_UTF8("\xc2\xb7"));

// Looks the button up by the text it shows at this moment, so a button that renames itself must be
// clicked by its new label next time. triggerClick only posts the click, and the pump delivers it
// before this returns. The ASSERT leaves just this helper: after a missing button the calling test
// carries on with the failure recorded.
void Click(MainComponent& main, const juce::String& text)
{
    auto* button = FindButtonByText(main, text);
    ASSERT_NE(button, nullptr) << text;
    button->triggerClick();
    testing::PumpMessages(10);
}

TEST(KeyboardStrip, OctaveButtonsClampAndLabelTheOctaveBelow)
{
    TestWindow window;
    auto& main = window.Main();
    EXPECT_EQ(main.KeyboardOctave(), 4);
    EXPECT_TRUE(HasLabel(main, "OCT 3"));

    struct Row {
        const char* button;
        int clicks;
        int octave;
        const char* label;
        int lowestKey;
    };
    // The rows share one window, so each starts where the last one ended: 4 - 1 = 3, then five
    // clicks down stop at 1, three up give 4, and nine up stop at 7. The lowest key is 12 *
    // (octave - 1), so octave 3 starts at 24 and octave 7 at 60.
    const Row rows[] = {
        {"-", 1, 3, "OCT 2", 24}, {"-", 5, 1, "OCT 0", 0}, {"+", 3, 4, "OCT 3", 36}, {"+", 9, 7, "OCT 6", 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(juce::String(row.button) + " x" + juce::String(row.clicks));
        for (int i = 0; i < row.clicks; ++i)
            Click(main, row.button);
        EXPECT_EQ(main.KeyboardOctave(), row.octave);
        EXPECT_TRUE(HasLabel(main, row.label));
        EXPECT_EQ(main.Keyboard().getLowestVisibleKey(), row.lowestKey);
        // Clicks beyond the limit must not leave some other step as the newest one.
        EXPECT_EQ(main.Session().History().Entries().back().label, "Keyboard octave");
    }
}

TEST(KeyboardStrip, UndoPutsTheOctaveAndItsLabelBack)
{
    TestWindow window;
    auto& main = window.Main();
    Click(main, "-");
    ASSERT_TRUE(HasLabel(main, "OCT 2"));
    main.StepUndo(false);
    // The octave, the label and the keyboard's range are checked separately, because undo has to
    // refresh all three.
    EXPECT_EQ(main.KeyboardOctave(), 4);
    EXPECT_TRUE(HasLabel(main, "OCT 3"));
    EXPECT_EQ(main.Keyboard().getLowestVisibleKey(), 36);
}

TEST(KeyboardStrip, PolyAndSoloStatusesHoldFor55Ticks)
{
    QuietWindow window;
    auto& main = window.Main();
    window.Tick();
    struct Row {
        const char* click;
        dsp::VoiceMode mode;
        const char* status;
        const char* after;
    };
    // The button shows the current mode, so clicking POLY switches to solo. The second row depends
    // on the first having left the button at SOLO.
    for (const Row row : {Row{"POLY", dsp::VoiceMode::Monophonic, "KEYS / SOLO LAST-NOTE PRIORITY", "SOLO"},
                          Row{"SOLO", dsp::VoiceMode::Polyphonic, "KEYS / POLY", "POLY"}}) {
        SCOPED_TRACE(row.status);
        Click(main, row.click);
        EXPECT_EQ(main.WorkingPatch().performance.voice_mode, row.mode);
        EXPECT_NE(FindButtonByText(main, row.after), nullptr);
        // With the real timer stopped, the pump inside Click uses up none of the hold. The status
        // is still there after tick 55 and gone on tick 56.
        window.Tick(55);
        EXPECT_EQ(main.StatusText(), row.status);
        window.Tick();
        EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
    }
}

// LATCH reaches the audio side (standalone) or the host's session state (plug-in), names its
// step "Latch", and makes a click on the on-screen keyboard toggle a latched key instead of playing.
TEST(KeyboardStrip, LatchReachesTheAudioSideAndTheKeyboardClicks)
{
    for (const bool plugin : {false, true}) {
        SCOPED_TRACE(plugin ? "plug-in" : "standalone");
        juce::MidiKeyboardState keys;
        // The window gets raw pointers to the audio side and the bridge, so both are declared
        // before it and outlive it in each round.
        auto audio = std::make_unique<KestruneAudio>(keys, plugin);
        test::FakeBridge bridge;
        QuietWindow window(audio.get(), plugin ? &bridge : nullptr);
        auto& main = window.Main();
        struct Row {
            bool on;
            const char* status;
        };
        // Both rows click the same button in the same window: the first click turns the latch on,
        // the second turns it off again.
        for (const Row row : {Row{true, "LATCH / NOTES HELD UNTIL RELEASED"}, Row{false, "LATCH OFF"}}) {
            SCOPED_TRACE(row.status);
            Click(main, "LATCH");
            window.Tick();
            EXPECT_EQ(main.StatusText(), row.status);
            // In the plug-in the setting is looked for in the host's state, in the standalone
            // program on the audio object itself.
            if (plugin)
                EXPECT_EQ(bridge.host->state.keyboardLatch, row.on);
            else
                EXPECT_EQ(audio->GetLatch(), row.on);
            // Calls the hook directly instead of clicking a key. True means the click was
            // consumed, which happens only in the standalone case with the latch on.
            EXPECT_EQ(main.Keyboard().onKeyClick(60), row.on && !plugin) << "a latched key is toggled, not played";
            EXPECT_EQ(main.Session().History().Entries().back().label, "Latch");
            // The tick before the status check was the first of the hold, so 59 more make 60.
            window.Tick(59);
            EXPECT_EQ(main.StatusText(), row.status) << "held for 60 ticks";
        }
    }
}

// CHORDS flips the chord pads as a plain sound edit; outside the design view it opens the
// keyboard strip, where the deck shows while the pads are on.
TEST(KeyboardStrip, ChordsFlipsThePadsAndShowsTheDeck)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* deck = testing::FindById(main, "chord-keyboard");
    ASSERT_NE(deck, nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Click(main, "CHORDS");
        EXPECT_EQ(main.WorkingPatch().keyboard.enabled, on);
        // Holds in both rounds: turning the pads off hides the deck but leaves the keyboard strip
        // open.
        EXPECT_TRUE(main.Keyboard().isVisible());
        EXPECT_EQ(deck->isVisible(), on);
        EXPECT_EQ(main.Session().History().Entries().back().label, "Sound edit");
    }
}

TEST(SequencerStrip, BarsCycleAndThePageFollows)
{
    TestWindow window;
    auto& main = window.Main();
    ASSERT_EQ(main.WorkingPatch().performance.bars, 1);
    struct Row {
        const char* click;
        int bars;
        const char* after;
    };
    // Each row clicks the label the row before it left behind, so the order matters: 1, 2, 4, 8
    // and back to 1.
    for (const Row row : {Row{"1 BAR", 2, "2 BAR"}, {"2 BAR", 4, "4 BAR"}, {"4 BAR", 8, "8 BAR"}, {"8 BAR", 1, "1 BAR"}}) {
        SCOPED_TRACE(row.click);
        Click(main, row.click);
        EXPECT_EQ(main.WorkingPatch().performance.bars, row.bars);
        EXPECT_NE(FindButtonByText(main, row.after), nullptr);
    }

    // 8 bars on the last page, cycled to 1 bar: back to page 0 with no page to either side.
    for (const char* click : {"1 BAR", "2 BAR", "4 BAR"})
        Click(main, click);
    // Pages count from 0, one per bar, so 7 is the last page of 8 bars.
    main.SetSequencePage(7);
    EXPECT_EQ(main.SequencePage(), 7);
    EXPECT_NE(FindButtonByText(main, kPrev), nullptr);
    // Going from 8 bars to 1 removes page 7, so the page has to drop back to 0 with the length.
    Click(main, "8 BAR");
    EXPECT_EQ(main.SequencePage(), 0);
    EXPECT_EQ(FindButtonByText(main, kPrev), nullptr);
    EXPECT_EQ(FindButtonByText(main, kNext), nullptr);
}

TEST(SequencerStrip, StepButtonsToggleTheStepsOfTheirPage)
{
    TestWindow window;
    auto& main = window.Main();
    Click(main, "1 BAR");
    Click(main, "2 BAR"); // 4 bars
    EXPECT_EQ(main.WorkingPatch().performance.bars, 4);
    EXPECT_EQ(FindButtonByText(main, kPrev), nullptr) << "page 0 shows a dot on the left";
    // On page 0 of 4 only the left end shows a dot, so this text finds the button where the
    // previous-page arrow would be.
    Click(main, kEnd); // the dot does nothing
    EXPECT_EQ(main.SequencePage(), 0);

    Click(main, kNext);
    Click(main, kNext);
    EXPECT_EQ(main.SequencePage(), 2);
    EXPECT_NE(FindButtonByText(main, kPrev), nullptr);

    // A page holds 16 steps, so button 5 on page 2 is index 2 * 16 + 4 = 36. The old value is read
    // first so that the test doesn't depend on the starting pattern.
    const bool before = main.WorkingPatch().performance.step[36].enabled;
    Click(main, "5");
    EXPECT_EQ(main.WorkingPatch().performance.step[36].enabled, !before) << "button 5 on page 2 is step 37";
    Click(main, "5");
    EXPECT_EQ(main.WorkingPatch().performance.step[36].enabled, before);

    Click(main, kNext);
    EXPECT_EQ(main.SequencePage(), 3);
    EXPECT_EQ(FindButtonByText(main, kNext), nullptr) << "the last page shows a dot on the right";
    // Pages outside the range are clamped, not ignored: with 4 bars, 9 becomes 3 and -2 becomes 0.
    main.SetSequencePage(9);
    EXPECT_EQ(main.SequencePage(), 3);
    main.SetSequencePage(-2);
    EXPECT_EQ(main.SequencePage(), 0);
}

// The strip laid out in a band at the bottom, on both sides of the width where the morph row
// stops stacking under the playing controls.
TEST(KeyboardStripLayout, PlayingControlsAndTheMorphRow)
{
    struct Row {
        int width;
        const char* control;
        juce::Rectangle<int> bounds;
    };
    const Row rows[] = {
        {1180, "KEYS +", {12, 526, 76, 36}},   {1180, "CHORDS", {94, 526, 80, 36}}, {1180, "-", {180, 526, 36, 36}},
        {1180, "+", {276, 526, 36, 36}},       {1180, "LATCH", {384, 526, 68, 36}}, {1180, "ARPS", {458, 526, 60, 36}},
        {1180, "1 BAR", {586, 526, 64, 36}},   {1180, "A", {668, 520, 44, 48}},     {1180, "B", {994, 520, 44, 48}},
        {1179, "KEYS +", {12, 512, 76, 36}},   {1179, "LATCH", {384, 512, 68, 36}}, {1179, "A", {12, 562, 44, 48}},
        {1179, "B", {1081, 562, 44, 48}},
    };
    // A new window for each width keeps one layout from influencing the next.
    for (const int width : {1180, 1179}) {
        SCOPED_TRACE(width);
        TestWindow window;
        auto& main = window.Main();
        main.setSize(width, 800);
        juce::Rectangle<int> band(0, 500, width, 300);
        // The band is passed by reference and shrinks: the strip takes its rows from it and leaves
        // the remainder for the keyboard.
        main.LayoutKeyboardStrip(band);
        for (const Row& row : rows) {
            if (row.width != width)
                continue;
            SCOPED_TRACE(row.control);
            auto* button = FindButtonByText(main, row.control);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getBounds(), row.bounds);
        }
        auto* slider = testing::FindById(main, "morph-ribbon");
        ASSERT_NE(slider, nullptr);
        // The ribbon fills the space between A and B with a gap of 8 on each side. At 1180, A ends
        // at 668 + 44 = 712, so the ribbon runs from 720 to 986 and B starts at 994. At 1179 it
        // runs from 64 to 1073 and B starts at 1081.
        EXPECT_EQ(slider->getBounds(), width == 1180 ? juce::Rectangle<int>(720, 512, 266, 64)
                                                     : juce::Rectangle<int>(64, 554, 1009, 64));
        // What is left starts at the ribbon's bottom edge, 512 + 64 = 576 or 554 + 64 = 618, and
        // ends at 788, which is 12 above the band's end. The sides lose 12 each, so 1180 leaves
        // 1156.
        EXPECT_EQ(band, width == 1180 ? juce::Rectangle<int>(12, 576, 1156, 212) : juce::Rectangle<int>(12, 618, 1155, 170))
            << "what is left is the keyboard's";
        EXPECT_FALSE(main.Keyboard().isVisible()) << "the keyboard starts hidden";
    }
}

TEST(KeyboardStripLayout, ChordKeysShowTheDeckAndDisableTheOctaveButtons)
{
    TestWindow window;
    auto& main = window.Main();
    main.EnableChordKeyboard();
    EXPECT_TRUE(main.WorkingPatch().keyboard.enabled);
    juce::Rectangle<int> band(0, 500, 1280, 300);
    main.LayoutKeyboardStrip(band);
    // With the deck showing, the remainder starts at 696 instead of the 576 of the single-row
    // layout at 1180, but still ends at 788.
    EXPECT_EQ(band, juce::Rectangle<int>(12, 696, 1256, 92));
    EXPECT_TRUE(main.Keyboard().isVisible());
    EXPECT_EQ(main.Keyboard().getBounds(), band);
    // The toggle reads KEYS - while the strip is open and KEYS + while it is hidden.
    EXPECT_NE(FindButtonByText(main, "KEYS -"), nullptr);
    EXPECT_FALSE(FindButtonByText(main, "-")->isEnabled());
    EXPECT_FALSE(FindButtonByText(main, "+")->isEnabled());
}

} // namespace
} // namespace kestrune::desktop
