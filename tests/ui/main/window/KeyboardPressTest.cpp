// Presses on the on-screen keyboard in a real window (JUCE takes a press only on a key that
// really contains it, which needs a window): which ones sound.
#include "ui/main/PerformanceKeyboard.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// Puts a real PerformanceKeyboard in its own desktop window, so a synthetic press goes through the
// same hit test as a user's press. The test picks a MIDI note, WhiteKeyCentre turns it into a
// point inside that key, and the note-ons that follow are read from the shared state.
struct Keyboard {
    Keyboard()
    {
        keys.setAvailableRange(48, 84);
        keys.setBounds(100, 100, 700, 120);
        keys.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        keys.setVisible(true);
        // A native window is shown asynchronously, so messages are pumped here before a test may
        // click.
        testing::PumpMessages(30);
    }
    juce::Point<int> WhiteKeyCentre(int note) const { return keys.getRectangleForKey(note).getCentre().toInt(); }

    // Declared before keys because keys is built with a reference to it, and is therefore
    // destroyed first.
    juce::MidiKeyboardState state;
    PerformanceKeyboard keys{state, juce::MidiKeyboardComponent::horizontalKeyboard};
};

// Which presses sound a note: the state's note-on count after one click on E4.
TEST(PerformanceKeyboard, RightClicksAndConsumedClicksNeverSound)
{
    struct Row {
        const char* name;
        bool right;
        int hook; // -1 none, 0 answers false, 1 consumes
        bool sounds;
    };
    const Row rows[] = {
        {"left click", false, -1, true},
        {"right click", true, -1, false},
        {"hook declines", false, 0, true},
        {"hook consumes", false, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Keyboard k;
        int hookNote = -1;
        if (row.hook >= 0)
            k.keys.onKeyClick = [&, consume = row.hook == 1](int note) {
                hookNote = note;
                return consume;
            };
        struct Listener : juce::MidiKeyboardState::Listener {
            int noteOns = 0;
            void handleNoteOn(juce::MidiKeyboardState*, int, int, float) override { ++noteOns; }
            void handleNoteOff(juce::MidiKeyboardState*, int, int, float) override {}
        } listener;
        k.state.addListener(&listener);
        const auto mods = row.right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        testing::Click(k.keys, k.WhiteKeyCentre(64).toFloat(), mods);
        // The state keeps only a pointer, so the listener has to be detached before it leaves
        // scope at the end of this iteration.
        k.state.removeListener(&listener);
        EXPECT_EQ(listener.noteOns > 0, row.sounds);
        if (row.hook >= 0) {
            // The hook gets the pressed note whether it then declines or consumes it.
            EXPECT_EQ(hookNote, 64);
        }
    }
}

TEST(PerformanceKeyboard, WithTheLatchOnADragAcrossTheKeysSoundsNothingNew)
{
    Keyboard k;
    k.keys.latchOn = true;
    struct Listener : juce::MidiKeyboardState::Listener {
        std::vector<int> notes;
        void handleNoteOn(juce::MidiKeyboardState*, int, int note, float) override { notes.push_back(note); }
        void handleNoteOff(juce::MidiKeyboardState*, int, int, float) override {}
    } listener;
    k.state.addListener(&listener);
    testing::Drag(k.keys, k.WhiteKeyCentre(60).toFloat(), k.WhiteKeyCentre(67).toFloat());
    k.state.removeListener(&listener);
    // The press on 60 still sounds. Comparing the whole list also catches a repeated 60, not just
    // new notes on the way to 67.
    EXPECT_EQ(listener.notes, std::vector<int>{60});
}

} // namespace
} // namespace kestrune::desktop
