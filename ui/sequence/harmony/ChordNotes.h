#pragma once
#include "ui/sequence/harmony/ChordKeyboard.h"

#include <vector>

// Conversions between working note lists and chord pads, and the edits of one pad's notes.
// Working lists hold signed notes that may leave 0..127 while a chord is built.
namespace kestrune::desktop::harmony {

// Sorted, repeats removed, only 0..127 kept, at most the lowest eight.
dsp::KeyboardChord ToKeyboardChord(std::vector<int> notes);

// The first min(count, 8) notes in stored order.
std::vector<int> KeyboardChordNotes(const dsp::KeyboardChord& chord);

// The pad that a keyboard.chord key addresses; an index above 7 reaches pad 7.
dsp::KeyboardChord& KeyboardChordAt(dsp::KeyboardChord (&pads)[dsp::kChordPadCount], unsigned index);
const dsp::KeyboardChord& KeyboardChordAt(const dsp::KeyboardChord (&pads)[dsp::kChordPadCount], unsigned index);

// direction > 0 moves the lowest note just above the highest, < 0 the highest just below the
// lowest. False, chord unchanged, when there is nothing to move, direction is 0 or a note would
// leave 0..127.
bool InvertChord(dsp::KeyboardChord& chord, int direction);

// False, chord unchanged, when any note would leave 0..127.
bool TransposeChord(dsp::KeyboardChord& chord, int semitones);

} // namespace kestrune::desktop::harmony
