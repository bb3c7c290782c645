// The computer keys in a real window holding the focus, through the key-state seam: which
// notes sound, and that a focused text field keeps its keys.
#include "host/KestruneAudio.h"
#include "tests/ui/main/window/TestWindow.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::TestWindow;

TEST(MainWindowKeys, HeldKeysSoundTheirNotesUntilReleasedOrTheFocusMovesToAText)
{
    TestWindow window;
    auto& main = window.Main();
    auto& state = main.Audio()->GetKeyboardState();
    window.toFront(true);
    ASSERT_TRUE(testing::GrabFocus(main));

    struct Row {
        const char* what;
        std::vector<int> keys;
        std::vector<int> sounding; // of 48, 50, 64
    };
    const Row rows[] = {
        {"A", {'A'}, {48}},
        {"A and S", {'A', 'S'}, {48, 50}},
        {"S alone: A ends", {'S'}, {50}},
        {"semicolon", {';'}, {64}},
        {"a key outside the map", {'Q'}, {}},
    };
    for (const auto& row : rows) {
        window.services.keysDown = row.keys;
        window.Tick();
        for (const int note : {48, 50, 64}) {
            const bool expected = std::find(row.sounding.begin(), row.sounding.end(), note) != row.sounding.end();
            EXPECT_EQ(state.isNoteOn(1, note), expected) << row.what << ", note " << note;
        }
    }

    // A text field keeps its keys: the held note ends and nothing new plays; Ctrl+Z is the field's.
    window.services.keysDown = {'A'};
    window.Tick();
    ASSERT_TRUE(state.isNoteOn(1, 48));
    juce::TextEditor field;
    main.addAndMakeVisible(field);
    field.setBounds(10, 10, 100, 24);
    ASSERT_TRUE(testing::GrabFocus(field));
    window.Tick();
    EXPECT_FALSE(state.isNoteOn(1, 48));
    window.services.keysDown = {'S'};
    window.Tick();
    EXPECT_FALSE(state.isNoteOn(1, 50));
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    EXPECT_FALSE(main.keyPressed(juce::KeyPress('Z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(main.keyPressed(juce::KeyPress('A', 0, 'a')));

    main.removeChildComponent(&field);
    ASSERT_TRUE(testing::GrabFocus(main));
    EXPECT_TRUE(main.keyPressed(juce::KeyPress('Z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(main.keyPressed(juce::KeyPress('S', juce::ModifierKeys::ctrlModifier, 0)))
        << "Ctrl+S passes on, to a host's own shortcut";
    EXPECT_TRUE(main.keyPressed(juce::KeyPress('A', 0, 'a')));
    EXPECT_FALSE(main.keyPressed(juce::KeyPress('Q', 0, 'q')));
    window.services.keysDown = {};
    window.Tick();
}

} // namespace
} // namespace kestrune::desktop
