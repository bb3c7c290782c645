/*
 * Converts between free lists of integer notes and the fixed eight-note pad record, and edits one
 * pad in place. The edits check their result before writing, so a refused one leaves the pad as it
 * was. InvertChord goes through both conversions; TransposeChord works on the stored notes
 * directly and keeps their order.
 */
#include "ui/sequence/harmony/ChordNotes.h"

#include <algorithm>
#include <cstdint>

namespace kestrune::desktop::harmony {

dsp::KeyboardChord ToKeyboardChord(std::vector<int> notes)
{
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    dsp::KeyboardChord chord;
    for (const int note : notes) {
        if (note < 0 || note > 127)
            continue;
        // The list is sorted, so the notes dropped here are the highest ones.
        if (chord.count == dsp::kChordNoteCount)
            break;
        chord.notes[chord.count++] = static_cast<std::uint8_t>(note);
    }
    return chord;
}

std::vector<int> KeyboardChordNotes(const dsp::KeyboardChord& chord)
{
    // The count is a stored byte that can exceed the array, so it is limited before it is used as
    // a range.
    const int count = std::min<int>(chord.count, dsp::kChordNoteCount);
    return std::vector<int>(chord.notes, chord.notes + count);
}

dsp::KeyboardChord& KeyboardChordAt(dsp::KeyboardChord (&pads)[dsp::kChordPadCount], unsigned index)
{
    return pads[std::min<unsigned>(index, dsp::kChordPadCount - 1)];
}

const dsp::KeyboardChord& KeyboardChordAt(const dsp::KeyboardChord (&pads)[dsp::kChordPadCount], unsigned index)
{
    return pads[std::min<unsigned>(index, dsp::kChordPadCount - 1)];
}

bool InvertChord(dsp::KeyboardChord& chord, int direction)
{
    if (chord.count == 0 || chord.count > dsp::kChordNoteCount || direction == 0)
        return false;
    std::vector<int> notes = KeyboardChordNotes(chord);
    std::sort(notes.begin(), notes.end());
    const int lowest = notes.front();
    const int highest = notes.back();
    // The smallest number of whole octaves that clears the chord: 48, 55, 63 spans 15, giving 24,
    // so 48 moves up to 72 or 63 down to 39.
    const int octaves = 12 * ((highest - lowest) / 12 + 1);
    if (direction > 0) {
        notes.erase(notes.begin());
        notes.push_back(lowest + octaves);
    } else {
        notes.pop_back();
        notes.insert(notes.begin(), highest - octaves);
    }
    for (const int note : notes)
        if (note < 0 || note > 127)
            return false;
    const dsp::KeyboardChord moved = ToKeyboardChord(notes);
    // A pad that stores the same note twice would shrink in the conversion, so the move is
    // refused.
    if (moved.count != notes.size())
        return false;
    chord = moved;
    return true;
}

bool TransposeChord(dsp::KeyboardChord& chord, int semitones)
{
    if (chord.count > dsp::kChordNoteCount)
        return false;
    // Wide arithmetic: any int shift is refused rather than wrapped.
    for (int i = 0; i < chord.count; ++i) {
        const long long moved = static_cast<long long>(chord.notes[i]) + semitones;
        if (moved < 0 || moved > 127)
            return false;
    }
    // Writing starts after the whole chord has passed the range check; an empty chord passes and
    // returns true.
    for (int i = 0; i < chord.count; ++i)
        chord.notes[i] = static_cast<std::uint8_t>(chord.notes[i] + semitones);
    return true;
}

} // namespace kestrune::desktop::harmony
