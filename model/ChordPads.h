#pragma once
#include "model/ChordKeyboard.h"

#include <cstdint>
#include <string>
#include <string_view>

// Note names, the note text of a chord pad and its parser, the repair of a pad set,
// and which pad sounds while pads are pressed and released.
namespace kestrune::dsp {

// "C-1" .. "G9"; the note is first limited to 0..127.
std::string NoteName(int note);
// The pad's note names separated by single spaces; empty for an empty pad.
std::string ChordNotesText(const KeyboardChord& chord);

struct ChordParseResult {
    std::uint8_t notes[kChordNoteCount] = {};
    std::uint8_t count = 0;
    std::string message; // empty on success; on failure count and notes are 0
};

// Reads notes such as "C3 E3 G3", "c3,e3" or "C3-Eb3" in entry order; the first problem
// ends the parse with its message.
ChordParseResult ParseChordNotes(std::string_view text);

// Terminates every label and keeps at most eight distinct notes (<= 127) per pad.
void SanitizeChordKeyboard(ChordKeyboard& keyboard);

// Press and latch state of the eight pads of one pad deck. Without latch the active pad
// is the most recently pressed pad still held; with latch it changes only on a press.
struct ChordPadState {
    bool held[kChordPadCount] = {};
    std::uint64_t press_stamp[kChordPadCount] = {};
    std::uint64_t counter = 0; // presses so far
    bool latch = false;
    int active_pad = -1; // -1: no pad sounds

    void Press(int pad);
    void Release(int pad);
    void ReleaseAll();
    void RecomputeActive();
    void SetLatch(bool on);
    void Reset(); // nothing held or active; latch, stamps and counter stay
};

} // namespace kestrune::dsp
