#pragma once
#include "model/Envelope.h"
#include "model/Patch.h"

// A/B morph: a blend of two complete sounds at a position from 0 (A) to 1 (B).
namespace kestrune::dsp {

// Continuous values move from A to B (frequencies and times on a log scale); discrete
// choices and records that cannot blend come whole from the nearer side; matching
// lanes, routes and macro targets blend their amounts. The result is sanitised, except
// at the end points, which return A or B byte for byte. A position that is not finite
// counts as 0.
Patch MorphPatches(const Patch& a, const Patch& b, float x);

// Times on a log scale (floor 0.0001 s), sustain and curves linearly.
EnvelopeParams MorphEnvelope(const EnvelopeParams& a, const EnvelopeParams& b, float x);

} // namespace kestrune::dsp
