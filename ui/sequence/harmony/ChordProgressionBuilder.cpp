/*
 * Fills a chord keyboard from one built-in progression. For each pad it transposes the chord root
 * to the key, voices it, optionally leads it from the pad before, and writes the label from the
 * result. Pads must be filled in ascending order, because voice leading reads the previous pad's
 * finished notes.
 */
#include "ui/sequence/harmony/ChordProgressions.h"

#include "ui/sequence/harmony/ChordNaming.h"
#include "ui/sequence/harmony/ChordNotes.h"
#include "ui/sequence/harmony/ChordTypes.h"
#include "ui/sequence/harmony/ChordVoicing.h"
#include "ui/sequence/harmony/VoiceLeading.h"

#include <algorithm>
#include <cstring>

namespace kestrune::desktop::harmony {
namespace {

// Styles whose lowest note is the chord's foundation and stays while the upper voices move.
bool StyleKeepsBass(unsigned style)
{
    return style == kVoicingClose || style == kVoicingShell || style == kVoicingOpen || style == kVoicingSpread ||
           style == kVoicingOctaveBass || style == kVoicingStacked;
}

// Only these styles also try the inversions of their upper voices; the others keep their shape.
bool StyleTriesInversions(unsigned style)
{
    return style == kVoicingClose || style == kVoicingShell || style == kVoicingGuideTones;
}

} // namespace

dsp::ChordKeyboard BuildChordProgression(unsigned index, int key, unsigned style, bool smoothVoiceLeading,
                                         const VoicingOptions& options, int registerNote)
{
    dsp::ChordKeyboard keyboard;
    keyboard.enabled = true;
    std::memset(keyboard.labels, 0, sizeof keyboard.labels);
    const std::vector<ChordProgression>& table = ChordProgressions();
    // Returning here leaves the pads with the default chords from ChordKeyboard, enabled but
    // without labels.
    if (table.empty())
        return keyboard;

    const ChordProgression& progression = table[std::min<std::size_t>(index, table.size() - 1)];
    const int keyClass = PitchClassOf(key);
    // 116 is the highest start that keeps a root in MIDI range, since the largest root class, 11,
    // then gives 127.
    const int lowestRoot = std::clamp(registerNote, 0, 116);
    const bool keepBass = options.inversion > 0 || options.bass >= 0 || StyleKeepsBass(style);
    const bool singleCandidate = !StyleTriesInversions(style);

    for (int pad = 0; pad < kProgressionLength; ++pad) {
        const ProgressionChord& chord = progression.chords[static_cast<std::size_t>(pad)];
        // A chord on D (2) in the key of G (7) gets class 9; with the register at 48 its root is
        // note 57.
        const int rootClass = PitchClassOf(chord.root + keyClass);
        // Every root lies in the register's octave, whatever the progression's own motion.
        const auto rootNote = static_cast<unsigned>(lowestRoot + rootClass);
        const auto chordType = static_cast<unsigned>(chord.chordType);
        dsp::KeyboardChord voiced = VoiceChord(rootNote, chordType, style, options);
        // The neighbour is already voice-led itself, so the movement chains from pad 0, which
        // keeps its plain voicing.
        if (smoothVoiceLeading && pad > 0)
            voiced = VoiceLead(voiced, keyboard.chords[pad - 1], keepBass, singleCandidate);
        keyboard.chords[pad] = voiced;

        // An explicit bass wins over an inversion. For an inversion the name takes the first
        // voiced note, read after voice leading so that the label matches the stored chord; -1
        // writes no slash.
        int bass = -1;
        if (options.bass >= 0)
            bass = options.bass;
        else if (options.inversion > 0 && voiced.count > 0)
            bass = PitchClassOf(voiced.notes[0]);
        SetChordPadLabel(keyboard, static_cast<unsigned>(pad), ChordName(rootClass, chord.chordType, bass));
    }
    return keyboard;
}

} // namespace kestrune::desktop::harmony
