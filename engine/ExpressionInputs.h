#pragma once
#include "model/ControlId.h"
#include "model/Modulation.h"

namespace kestrune::dsp {

inline constexpr int kExpressionInputCount = 10;

// The live values an expression reads. The first ten fields are the program's
// named inputs 0..9 in this order. The defaults are the neutral inputs of a
// whole-sound route: everything 0 except a 0..1 range, 120 BPM and no target.
struct ExpressionInputs {
    // For a caller that fills `sent` itself whenever a program may read it (a voice's route tick):
    // every other field takes its default, `sent` is left as it is.
    struct SentLeftUnset {};
    ExpressionInputs() noexcept : sent{} {}
    explicit ExpressionInputs(SentLeftUnset) noexcept {}

    float x = 0.0f; // base value of the target control, in control units
    float env = 0.0f;
    float lfo1 = 0.0f;
    float lfo2 = 0.0f;
    float velocity = 0.0f;
    float key = 0.0f; // MIDI note / 127
    float pressure = 0.0f;
    float timbre = 0.0f;
    float random = 0.0f;
    float cc = 0.0f; // the route's MIDI controller, 0..1
    double seconds = 0.0; // since the route's timeline started
    double beats = 0.0;
    float minimum = 0.0f; // range of the target control
    float maximum = 1.0f;
    float bpm = 120.0f;
    ControlId target = kNoControl;
    float sent[kModulationRouteCount]; // each route's signed output of the last control tick (0 by default)
};

} // namespace kestrune::dsp
