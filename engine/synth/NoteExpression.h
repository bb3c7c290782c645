#pragma once

namespace kestrune::dsp {

// Per-note expression of one sounding note. A zero record means no bend, no pressure and a
// centred timbre and pan.
struct NoteExpression {
    float bend = 0.0f;     // semitones, -96..96
    float pressure = 0.0f; // 0..1
    float timbre = 0.0f;   // -1..1
    float pan = 0.0f;      // -1..1
};

} // namespace kestrune::dsp
