/*
 * Answers which keys play notes and which are shortcuts, without keeping any state. The two
 * playing functions read the same map, chosen by chord mode, while ShortcutFor looks only at the
 * key press passed in.
 */
#include "ui/main/ComputerKeys.h"

namespace kestrune::desktop {
namespace {

const char* MapKeys(bool chordMode) { return chordMode ? kChordKeys : kNoteKeys; }
int MapSize(bool chordMode) { return chordMode ? kChordKeyCount : kNoteKeyCount; }

} // namespace

bool IsPlayingKey(int keyCode, bool chordMode)
{
    const char* keys = MapKeys(chordMode);
    for (int i = 0; i < MapSize(chordMode); ++i)
        if (keyCode == keys[i])
            return true;
    return false;
}

std::array<bool, kNoteKeyCount> PlayingKeysDown(bool chordMode, const juce::ModifierKeys& modifiers,
                                                const std::function<bool(int keyCode)>& isDown)
{
    // In chord mode only the first 8 of the 17 entries can become true; the other 9 stay false.
    std::array<bool, kNoteKeyCount> down{};
    if (modifiers.isCtrlDown() || modifiers.isAltDown())
        return down;
    const char* keys = MapKeys(chordMode);
    for (int i = 0; i < MapSize(chordMode); ++i)
        down[static_cast<size_t>(i)] = isDown(keys[i]);
    return down;
}

WindowShortcut ShortcutFor(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isCtrlDown()) {
        // JUCE reports letters with Ctrl as their upper-case codes.
        const int code = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
        // Windows reports AltGr as Ctrl with Alt, so typing a character with it must not undo or
        // redo.
        if (modifiers.isAltDown())
            return WindowShortcut::none;
        if (code == 'Z')
            return modifiers.isShiftDown() ? WindowShortcut::redo : WindowShortcut::undo;
        // Ctrl+Y and Ctrl+Shift+Z both redo, while Ctrl+Shift+Y passes on.
        if (code == 'Y' && !modifiers.isShiftDown())
            return WindowShortcut::redo;
        return WindowShortcut::none;
    }
    // Reached only without Ctrl; Shift or Alt does not keep Escape from counting.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        return WindowShortcut::escape;
    return WindowShortcut::none;
}

bool IsInsideTextEditor(const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::TextEditor*>(c) != nullptr)
            return true;
    return false;
}

} // namespace kestrune::desktop
