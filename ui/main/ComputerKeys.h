#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace kestrune::desktop {

// The computer keyboard as a playing surface: 17 note keys over an octave and a half, or the
// first eight of the home row for the chord pads. Key codes are JUCE's, of the upper-case letters.
inline constexpr char kNoteKeys[] = "AWSEDFTGYHUJKOLP;";
inline constexpr char kChordKeys[] = "ASDFGHJK";
inline constexpr int kNoteKeyCount = 17;
inline constexpr int kChordKeyCount = 8;
inline constexpr float kComputerKeyVelocity = 0.82f;
inline constexpr int kComputerKeyChannel = 1;

// MIDI note of note key `index` at `octave` (octave 4: "A" is 48, ";" is 64).
constexpr int ComputerKeyNote(int index, int octave) { return index + 12 * octave; }

// Whether `keyCode` is one of the active map's keys (chord keys in chord mode, else note keys).
bool IsPlayingKey(int keyCode, bool chordMode);

// Each key of the active map as down or up, from the key state `isDown` reports. A key counts as
// released while Ctrl or Alt is held, so a shortcut never plays or hangs a note.
std::array<bool, kNoteKeyCount> PlayingKeysDown(bool chordMode, const juce::ModifierKeys& modifiers,
                                                const std::function<bool(int keyCode)>& isDown);

// The window-wide shortcuts a key press may be. Only these Ctrl keys are taken; every other Ctrl
// key passes on, so a host's own shortcuts keep working around the plug-in's editor.
enum class WindowShortcut { none, undo, redo, escape };
WindowShortcut ShortcutFor(const juce::KeyPress& key);

// True when `component` or one of its parents is a text field: it keeps its keys.
bool IsInsideTextEditor(const juce::Component* component);

} // namespace kestrune::desktop
