// Typed chord-pad note text: any bytes either parse to at most eight distinct notes whose
// text parses back to the same notes, or fail with a message and no notes.
#include "model/ChordPads.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrune::dsp;
    const ChordParseResult parsed = ParseChordNotes({reinterpret_cast<const char*>(data), size});
    if (!parsed.message.empty()) {
        if (parsed.count != 0)
            std::abort();
        return 0;
    }
    if (parsed.count == 0 || parsed.count > kChordNoteCount)
        std::abort();
    KeyboardChord chord;
    chord.count = parsed.count;
    for (int i = 0; i < parsed.count; ++i)
        chord.notes[i] = parsed.notes[i];
    const ChordParseResult again = ParseChordNotes(ChordNotesText(chord));
    if (!again.message.empty() || again.count != parsed.count)
        std::abort();
    for (int i = 0; i < parsed.count; ++i)
        if (again.notes[i] != parsed.notes[i] || parsed.notes[i] > 127)
            std::abort();
    return 0;
}
