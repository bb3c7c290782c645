/*
 * Turns a root, chord type and bass into a name, and reads such a name back by testing its tail
 * against the suffixes in ChordTypeTable. Writer and parser share that table, so a changed suffix
 * alters both directions at once. SetChordPadLabel stores the finished text in a pad's fixed-size
 * field.
 */
#include "ui/sequence/harmony/ChordNaming.h"

#include "base/Utf8Prefix.h"

#include "ui/sequence/harmony/ChordTypes.h"

#include <algorithm>
#include <cstring>

namespace kestrune::desktop::harmony {
std::string ChordName(int root, int chordType, int bass)
{
    if (chordType < 0 || chordType >= static_cast<int>(kChordTypeCount))
        return {};
    const int rootClass = PitchClassOf(root);
    std::string name(kFlatNoteNames[static_cast<std::size_t>(rootClass)]);
    name += ChordTypeTable[static_cast<std::size_t>(chordType)].suffix;
    // Pitch classes are compared, not notes: root 3 with bass 15 is the same class, so no slash is
    // added.
    if (bass >= 0 && PitchClassOf(bass) != rootClass) {
        name += '/';
        name += kFlatNoteNames[static_cast<std::size_t>(PitchClassOf(bass))];
    }
    return name;
}

std::optional<int> ParseNoteName(std::string_view text)
{
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    static constexpr int kLetterClasses[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (text[0] < 'A' || text[0] > 'G')
        return std::nullopt;
    int pitchClass = kLetterClasses[text[0] - 'A'];
    if (text.size() == 2) {
        if (text[1] == 'b')
            --pitchClass;
        else if (text[1] == '#')
            ++pitchClass;
        else
            return std::nullopt;
    }
    // Folding is needed at the ends of the octave: "Cb" reaches -1 and becomes 11, "B#" reaches 12
    // and becomes 0.
    return PitchClassOf(pitchClass);
}

ChordSymbol ParseChordSymbol(std::string_view text)
{
    if (text.empty())
        return {};
    const std::size_t rootLength = text.size() >= 2 && (text[1] == 'b' || text[1] == '#') ? 2 : 1;
    const std::optional<int> root = ParseNoteName(text.substr(0, rootLength));
    if (!root)
        return {};
    const std::string_view rest = text.substr(rootLength);
    for (std::size_t type = 0; type < kChordTypeCount; ++type) {
        const std::string_view suffix = ChordTypeTable[type].suffix;
        if (rest == suffix)
            return {true, *root, static_cast<int>(type), -1};
        // A slash followed by something other than a note does not end the search: "C6/9" fails
        // here on suffix "6" and matches the later row "6/9".
        if (rest.size() > suffix.size() + 1 && rest.substr(0, suffix.size()) == suffix && rest[suffix.size()] == '/')
            if (const std::optional<int> bass = ParseNoteName(rest.substr(suffix.size() + 1)))
                return {true, *root, static_cast<int>(type), *bass};
    }
    return {};
}

void SetChordPadLabel(dsp::ChordKeyboard& keyboard, unsigned pad, std::string_view label)
{
    if (pad >= dsp::kChordPadCount)
        return;
    char (&field)[dsp::kChordLabelBytes] = keyboard.labels[pad];
    // Clearing the whole field removes the tail of a longer old label and leaves a terminating
    // zero after the 31 bytes at most copied below.
    std::memset(field, 0, sizeof field);
    const std::size_t n = core::Utf8PrefixLength(label, dsp::kChordLabelBytes - 1);
    std::memcpy(field, label.data(), n);
}

} // namespace kestrune::desktop::harmony
