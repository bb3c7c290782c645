#pragma once
#include "ui/sequence/harmony/ChordKeyboard.h"
#include "ui/sequence/harmony/VoicingStyles.h"

// Turning a root, a chord type and a voicing style into the notes of one chord pad.
namespace kestrune::desktop::harmony {

// The chord on rootNote (0..127) of chordType (0..63) in style (0..13), ascending and distinct.
// The empty chord for out-of-range input and for a voicing that cannot be placed in 0..127.
dsp::KeyboardChord VoiceChord(unsigned rootNote, unsigned chordType, unsigned style, const VoicingOptions& options);

// Thins the chord to `voices` (clamped to 2..8), dropping repeated pitch classes and then the
// least important tones, or thickens it with octave doublings. Empty chords and voices <= 0 pass.
dsp::KeyboardChord FitVoiceCount(const dsp::KeyboardChord& chord, int voices, int rootNote, int chordType);

} // namespace kestrune::desktop::harmony
