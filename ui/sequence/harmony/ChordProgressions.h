#pragma once
#include "ui/sequence/harmony/ChordKeyboard.h"
#include "ui/sequence/harmony/VoicingStyles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The built-in eight-chord progressions and their placement on the eight chord pads.
namespace kestrune::desktop::harmony {

inline constexpr int kProgressionLength = 8;

struct ProgressionChord {
    std::int32_t root = 0;      // semitones above the key, 0..11
    std::int32_t chordType = 0; // index into ChordTypeTable
};

struct ChordProgression {
    std::string name;        // menu text
    std::string description; // one line shown with the name
    std::array<ProgressionChord, kProgressionLength> chords;
    std::string collection;  // the menu group; entries of one collection are contiguous
};

// The 54 built-in progressions in their fixed order (index 0 is "Major ii-V-I"). Built on the
// first call, safe when several threads make it at once; read-only for the life of the process.
const std::vector<ChordProgression>& ChordProgressions();

// The eight pads of progression `index` (past the end: the last one) in the key's pitch class,
// every root in the octave from registerNote (clamped to 0..116), voiced in `style` and, with
// smoothVoiceLeading, each pad led from the one before; each label is the chord's name. Chord
// pads are enabled in the result.
dsp::ChordKeyboard BuildChordProgression(unsigned index, int key, unsigned style, bool smoothVoiceLeading,
                                         const VoicingOptions& options, int registerNote);

} // namespace kestrune::desktop::harmony
