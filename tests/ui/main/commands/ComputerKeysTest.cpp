// The computer keyboard's maps through the key-state seam: which notes play at which octave,
// the chord pads, Ctrl and Alt counting as released, the window's shortcuts, text fields.
#include "ui/main/ComputerKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrune::desktop {
namespace {

TEST(ComputerKeys, NoteKeysPlayTheirNoteAtEachOctaveAndChordKeysHoldPads)
{
    struct Row {
        const char* what;
        bool chordMode;
        juce::ModifierKeys modifiers;
        std::set<int> held; // key codes down
        std::set<int> downIndices;
    };
    const Row rows[] = {
        {"A alone", false, {}, {'A'}, {0}},
        {"semicolon is the last", false, {}, {';'}, {16}},
        {"a chord of keys", false, {}, {'A', 'E', 'G'}, {0, 3, 7}},
        {"shift does not stop playing", false, juce::ModifierKeys::shiftModifier, {'A'}, {0}},
        {"ctrl counts as released", false, juce::ModifierKeys::ctrlModifier, {'A', 'W'}, {}},
        {"alt counts as released", false, juce::ModifierKeys::altModifier, {'A'}, {}},
        {"keys outside the map", false, {}, {'Q', 'Z', 'B'}, {}},
        {"chord mode: A to K are pads 0 to 7", true, {}, {'A', 'K'}, {0, 7}},
        {"chord mode: note-only keys do nothing", true, {}, {'W', 'L', ';'}, {}},
        {"chord mode with ctrl", true, juce::ModifierKeys::ctrlModifier, {'S'}, {}},
    };
    for (const auto& row : rows) {
        const auto down = PlayingKeysDown(row.chordMode, row.modifiers,
                                          [&](int code) { return row.held.count(code) > 0; });
        std::set<int> indices;
        for (int i = 0; i < kNoteKeyCount; ++i)
            if (down[static_cast<size_t>(i)])
                indices.insert(i);
        EXPECT_EQ(indices, row.downIndices) << row.what;
    }

    struct Note {
        int index, octave, note;
    };
    for (const auto& n : {Note{0, 4, 48}, Note{16, 4, 64}, Note{0, 1, 12}, Note{16, 1, 28}, Note{0, 7, 84},
                          Note{16, 7, 100}})
        EXPECT_EQ(ComputerKeyNote(n.index, n.octave), n.note) << n.index << " at octave " << n.octave;
}

TEST(ComputerKeys, OnlyTheActiveMapsKeysAreTaken)
{
    for (const char key : std::string(kNoteKeys))
        EXPECT_TRUE(IsPlayingKey(key, false)) << key;
    EXPECT_FALSE(IsPlayingKey('L', true));
    EXPECT_TRUE(IsPlayingKey('K', true));
    EXPECT_FALSE(IsPlayingKey('Q', false));
    EXPECT_FALSE(IsPlayingKey(juce::KeyPress::spaceKey, false));
}

TEST(ComputerKeys, OnlyUndoRedoAndEscapeAreWindowShortcuts)
{
    using M = juce::ModifierKeys;
    struct Row {
        const char* what;
        juce::KeyPress key;
        WindowShortcut shortcut;
    };
    const Row rows[] = {
        {"Ctrl+Z", {'Z', M::ctrlModifier, 0}, WindowShortcut::undo},
        {"Ctrl+z in lower case", {'z', M::ctrlModifier, 0}, WindowShortcut::undo},
        {"Ctrl+Shift+Z", {'Z', M::ctrlModifier | M::shiftModifier, 0}, WindowShortcut::redo},
        {"Ctrl+Y", {'Y', M::ctrlModifier, 0}, WindowShortcut::redo},
        {"Escape", {juce::KeyPress::escapeKey, 0, 0}, WindowShortcut::escape},
        {"Ctrl+S passes to the host", {'S', M::ctrlModifier, 0}, WindowShortcut::none},
        {"Ctrl+C passes", {'C', M::ctrlModifier, 0}, WindowShortcut::none},
        {"Ctrl+Shift+Y passes", {'Y', M::ctrlModifier | M::shiftModifier, 0}, WindowShortcut::none},
        {"Ctrl+Alt+Z passes", {'Z', M::ctrlModifier | M::altModifier, 0}, WindowShortcut::none},
        {"plain Z is no shortcut", {'Z', 0, 0}, WindowShortcut::none},
        {"plain A is no shortcut", {'A', 0, 0}, WindowShortcut::none},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ShortcutFor(row.key), row.shortcut) << row.what;
}

TEST(ComputerKeys, ATextFieldAndWhatLiesInsideItKeepTheirKeys)
{
    juce::Component window, panel;
    juce::TextEditor field;
    juce::Component insideField;
    window.addAndMakeVisible(panel);
    panel.addAndMakeVisible(field);
    field.addAndMakeVisible(insideField);
    EXPECT_TRUE(IsInsideTextEditor(&field));
    EXPECT_TRUE(IsInsideTextEditor(&insideField));
    EXPECT_FALSE(IsInsideTextEditor(&panel));
    EXPECT_FALSE(IsInsideTextEditor(&window));
    EXPECT_FALSE(IsInsideTextEditor(nullptr));
}

} // namespace
} // namespace kestrune::desktop
