/*
 * Holds the menu name and one-line description of each voicing style, looked up by style index.
 * The table is text only: the notes come from the switch in ApplyStyle, so a change to a style's
 * behaviour there needs its description here kept in step.
 */
#include "ui/sequence/harmony/VoicingStyles.h"

namespace kestrune::desktop::harmony {

// A row's position is its VoicingStyle value, so row 3 must describe kVoicingDrop2; the numbers in
// the margin are comments and enforce nothing. Too many rows fail to compile, but too few leave
// the last entries with empty text. The extern declaration in the header gives this constexpr
// array external linkage, which it would otherwise lack. The views point at string literals, so
// they stay valid for the whole run.
constexpr std::array<VoicingStyleInfo, kVoicingStyleCount> VoicingStyleTable = {{
    /*  0 */ {"Close",
             "All distinct chord tones folded into one octave above the root."},
    /*  1 */ {"Shell / root + guides",
             "Root, third or suspension and seventh; explicit alterations retained. Added-tone chords without a seventh retain their tones."},
    /*  2 */ {"Open / bass + upper voices",
             "Low root bass with upper chord tones and extensions; optional perfect fifth omitted in larger chords."},
    /*  3 */ {"Drop 2",
             "Close position, with the second-highest voice lowered one octave."},
    /*  4 */ {"Rootless A / third-led",
             "Root removed by pitch class; upper tones voiced from the third. Use with a bass part."},
    /*  5 */ {"Drop 3",
             "Close position, with the third-highest voice lowered one octave."},
    /*  6 */ {"Drop 2 + 4",
             "Close position, with the second- and fourth-highest voices lowered one octave."},
    /*  7 */ {"Spread / alternating octaves",
             "Alternate chord voices spread across two octaves while retaining every chord tone."},
    /*  8 */ {"Octave bass",
             "Close chord with a second root one octave below it."},
    /*  9 */ {"Rootless B / seventh-led",
             "Root removed, with the seventh or highest guide at the bottom of the upper structure."},
    /* 10 */ {"Guide tones / no root",
             "Third and seventh, retaining explicit alterations. Chords without a seventh use their upper tones."},
    /* 11 */ {"Wide rootless",
             "Rootless upper voices spread over two octaves. Use with a separate bass part."},
    /* 12 */ {"Upper structure / lean",
             "Root removed; optional perfect fifth omitted in larger chords. Thirds, sevenths and extensions remain."},
    /* 13 */ {"Stacked / extended intervals",
             "Root-position intervals retain their authored octaves, including ninths, elevenths and thirteenths."},
}};

} // namespace kestrune::desktop::harmony
