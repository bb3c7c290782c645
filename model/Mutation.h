#pragma once
#include "model/Envelope.h"
#include "model/Patch.h"
#include "model/PatchRandom.h"

#include <cstdint>

// Patch mutation: a nearby variant of a sound, nudged section by section by a strength
// in 0..1, keeping every locked section of the source.
namespace kestrune::dsp {

// v moved by up to k times the span lo..hi either way, then limited to lo..hi. One draw.
float NudgeLinear(PatchRandom& random, float value, float k, float lo, float hi);
// v (first limited to lo..hi) moved on a log scale by up to k times the log span. One draw.
float NudgeExponential(PatchRandom& random, float value, float k, float lo, float hi);

// The section mutators of MutatePatch, each a fixed sequence of draws.
void MutateEnvelope(PatchRandom& random, EnvelopeParams& env, float k);
void MutateSubtractive(PatchRandom& random, Patch& patch, float k);
void MutateFm(PatchRandom& random, Patch& patch, float k);
void MutateAdditive(PatchRandom& random, Patch& patch, float k);
// May nudge one route, start one new modulation route and one new engine route.
void MutateModulation(PatchRandom& random, Patch& patch, float k);

// The mutated, sanitised sound. Seed 0 counts as kDefaultPatchSeed; the amount is
// limited to 0..1 (a NaN amount counts as 0).
Patch MutatePatch(const Patch& source, std::uint64_t seed, float amount);

} // namespace kestrune::dsp
