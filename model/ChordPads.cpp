/*
 * Converts chords between note bytes and text, cleans stored pads and tracks which pad sounds. The
 * text written for a pad uses spellings the parser accepts, so a cleaned pad that is not empty
 * reads back as the same notes in the same order. The pad state is separate from this: each
 * accepted press takes a stamp from a growing counter, and the stamps decide which held pad takes
 * over when another is released.
 */
#include "model/ChordPads.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kestrune::dsp {
namespace {

constexpr const char* kPitchClassNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
constexpr std::size_t kMaxChordTextBytes = 160;
constexpr int kHighestNote = 127;

// The C locale's whitespace, independent of the current locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> PitchClassOfLetter(char c)
{
    switch (c) {
    case 'C': case 'c': return 0;
    case 'D': case 'd': return 2;
    case 'E': case 'e': return 4;
    case 'F': case 'f': return 5;
    case 'G': case 'g': return 7;
    case 'A': case 'a': return 9;
    case 'B': case 'b': return 11;
    default: return std::nullopt;
    }
}

bool InPad(int pad) { return pad >= 0 && pad < kChordPadCount; }

// A cursor, pos_, moves once over the text. The text is only viewed, so its characters must
// outlive the parser, and neither pos_ nor result_ is reset, so an object is good for one Run.
class ChordTextParser {
public:
    explicit ChordTextParser(std::string_view text) : text_(text) {}

    ChordParseResult Run()
    {
        if (text_.size() > kMaxChordTextBytes)
            return Fail("Use up to eight notes, each with an octave.");
        SkipBlanks();
        if (AtEnd())
            return Fail("Enter at least one note.");
        // Each turn reads a note and then what parts it from the next: blanks, or one dash or
        // comma with optional blanks around it. Trailing blanks are accepted, a trailing separator
        // is not. In "C3,,E3" the second comma reaches ParseNote and fails there as a missing
        // note.
        while (true) {
            if (const char* problem = ParseNote())
                return Fail(problem);
            if (AtEnd())
                return result_;
            const bool blankBefore = SkipBlanks();
            if (AtEnd())
                return result_;
            if (Peek() == '-' || Peek() == ',') {
                ++pos_;
                SkipBlanks();
                if (AtEnd())
                    return Fail("Enter a note after the separator.");
            } else if (!blankBefore) {
                return Fail("Separate notes with spaces, commas or dashes.");
            }
        }
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Callers rule out AtEnd first, since indexing a string_view at its size is undefined.
    char Peek() const { return text_[pos_]; }

    bool SkipBlanks()
    {
        const std::size_t start = pos_;
        while (!AtEnd() && IsBlank(Peek()))
            ++pos_;
        return pos_ != start;
    }

    // Reads one note at the current position; returns the problem, or null.
    const char* ParseNote()
    {
        if (result_.count == kChordNoteCount)
            return "A pad holds at most eight notes.";
        const std::optional<int> pitchClass = PitchClassOfLetter(Peek());
        if (!pitchClass)
            return "Expected a note such as C3, F#3 or Eb4.";
        ++pos_;
        int note = *pitchClass;
        // Only a lower-case b is a flat: "bb3" is B flat, while "BB3" fails for want of an octave.
        if (!AtEnd() && Peek() == '#') {
            ++note;
            ++pos_;
        } else if (!AtEnd() && Peek() == 'b') {
            --note;
            ++pos_;
        }
        bool negative = false;
        // A dash straight after the letter or accidental is the octave's sign; one after the
        // octave is left for Run as a separator. "C-1-C3" is therefore C-1 followed by C3.
        if (!AtEnd() && Peek() == '-') {
            negative = true;
            ++pos_;
        }
        if (AtEnd() || !IsDigit(Peek()))
            return "Every note needs an octave: C3 G3 Eb4.";
        const int digit = Peek() - '0';
        ++pos_;
        if (!AtEnd() && IsDigit(Peek()))
            return "Notes must be between C-1 and G9.";
        // Eb4 gives 3 + 12 * 5 = 63 and G9 gives 7 + 12 * 10 = 127. Accidentals may cross an
        // octave, so Cb4 is 59, the same as B3, and Cb-1 comes to -1 and is refused below.
        note += 12 * ((negative ? -digit : digit) + 1);
        if (note < 0 || note > kHighestNote)
            return "Notes must be between C-1 and G9.";
        const auto stored = result_.notes + result_.count;
        // Numbers are compared, not spellings, so "D#3 Eb3" is a duplicate.
        if (std::find(result_.notes, stored, note) != stored)
            return "The same pitch appears twice.";
        result_.notes[result_.count++] = static_cast<std::uint8_t>(note);
        return nullptr;
    }

    // Starts from a fresh result so that notes read before the problem are not handed out.
    ChordParseResult Fail(const char* message)
    {
        ChordParseResult failed;
        failed.message = message;
        return failed;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    ChordParseResult result_;
};

} // namespace

std::string NoteName(int note)
{
    const int n = std::clamp(note, 0, kHighestNote);
    // Octaves run from -1 to 9, two characters at most. to_chars writes no terminator, so the text
    // is appended up to the returned end.
    char octave[4];
    const auto end = std::to_chars(octave, octave + sizeof octave, n / 12 - 1).ptr;
    return std::string(kPitchClassNames[n % 12]).append(octave, end);
}

std::string ChordNotesText(const KeyboardChord& chord)
{
    std::string text;
    const int count = std::min<int>(chord.count, kChordNoteCount);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += NoteName(chord.notes[i]);
    }
    return text;
}

ChordParseResult ParseChordNotes(std::string_view text) { return ChordTextParser(text).Run(); }

void SanitizeChordKeyboard(ChordKeyboard& keyboard)
{
    // Whatever bytes a label holds, reading it as a C string now stops inside the array.
    for (char* label : keyboard.labels)
        label[kChordLabelBytes - 1] = '\0';
    for (KeyboardChord& chord : keyboard.chords) {
        const int count = std::min<int>(chord.count, kChordNoteCount);
        KeyboardChord kept;
        kept.count = 0;
        for (int i = 0; i < count; ++i) {
            // Limiting comes before the search, so 130 and 140 leave a single 127. The first of
            // several equal notes keeps its place.
            const std::uint8_t note = std::min<std::uint8_t>(chord.notes[i], kHighestNote);
            const auto end = kept.notes + kept.count;
            if (std::find(kept.notes, end, note) == end)
                kept.notes[kept.count++] = note;
        }
        std::fill(kept.notes + kept.count, kept.notes + kChordNoteCount, std::uint8_t{0});
        chord = kept;
    }
}

void ChordPadState::Press(int pad)
{
    // A repeated press of a held pad must be ignored: with latch on it would count as the second
    // press and stop the pad.
    if (!InPad(pad) || held[pad])
        return;
    held[pad] = true;
    press_stamp[pad] = ++counter;
    active_pad = latch && active_pad == pad ? -1 : pad; // a second press stops a latched pad
}

void ChordPadState::Release(int pad)
{
    if (!InPad(pad) || !held[pad])
        return;
    held[pad] = false;
    if (!latch)
        RecomputeActive();
}

void ChordPadState::ReleaseAll()
{
    std::fill(std::begin(held), std::end(held), false);
    if (!latch)
        active_pad = -1;
}

// Gives the sound to the held pad with the highest stamp. If pad 2 and then pad 5 are pressed and
// 5 is released, 2 sounds again.
void ChordPadState::RecomputeActive()
{
    active_pad = -1;
    for (int pad = 0; pad < kChordPadCount; ++pad)
        if (held[pad] && (active_pad < 0 || press_stamp[pad] >= press_stamp[active_pad]))
            active_pad = pad;
}

void ChordPadState::SetLatch(bool on)
{
    // A latched pad that is no longer held stops here, and a held one may take over. Turning latch
    // on leaves the active pad alone.
    if (latch && !on)
        RecomputeActive();
    latch = on;
}

void ChordPadState::Reset()
{
    std::fill(std::begin(held), std::end(held), false);
    active_pad = -1;
}

} // namespace kestrune::dsp
