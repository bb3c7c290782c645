#pragma once
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kChordPadCount = 8;
inline constexpr int kChordNoteCount = 8;
inline constexpr int kChordLabelBytes = 32; // at most 31 bytes of UTF-8

struct KeyboardChord {
    std::uint8_t notes[kChordNoteCount] = {};
    std::uint8_t count = 0;
};

// The eight chord pads (keys keyboard.*): labels first, then the chords.
struct ChordKeyboard {
    bool enabled = false;
    char labels[kChordPadCount][kChordLabelBytes] = {};
    KeyboardChord chords[kChordPadCount] = {
        {{48, 55, 63}, 3}, {{51, 58, 67}, 3}, {{44, 51, 60}, 3}, {{46, 53, 62}, 3},
        {{43, 50, 58}, 3}, {{48, 56, 63}, 3}, {{53, 60, 68}, 3}, {{43, 50, 59}, 3},
    };
};

} // namespace kestrune::dsp
