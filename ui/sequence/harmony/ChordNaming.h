#pragma once
#include "ui/sequence/harmony/ChordKeyboard.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Chord names such as "Ebm7/Bb": writing them, reading them back and storing them as pad labels.
namespace kestrune::desktop::harmony {

// Chord names spell every pitch class with flats.
inline constexpr std::array<std::string_view, 12> kFlatNoteNames = {
    "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B",
};

struct ChordSymbol {
    bool ok = false;
    int root = 0;      // pitch class 0..11
    int chordType = 0; // 0..63
    int bass = -1;     // pitch class 0..11, -1 without a slash bass
};

// Root note name, the type's suffix and "/bass" when a bass (>= 0) differs from the root.
// Root and bass are taken modulo 12; the empty text for a type outside the table.
std::string ChordName(int root, int chordType, int bass);

// One upper-case letter A..G, optionally followed by "b" or "#"; the pitch class or nothing.
std::optional<int> ParseNoteName(std::string_view text);

// Reads a name written by ChordName; the first table row whose suffix matches wins.
ChordSymbol ParseChordSymbol(std::string_view text);

// Writes the pad's label, cut to 31 bytes without splitting a UTF-8 character. Pads 8 and above
// change nothing.
void SetChordPadLabel(dsp::ChordKeyboard& keyboard, unsigned pad, std::string_view label);

} // namespace kestrune::desktop::harmony
