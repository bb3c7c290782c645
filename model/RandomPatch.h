#pragma once
#include "model/Patch.h"
#include "model/PatchRandom.h"

#include <cstdint>

// Random sounds built from a seed by a fixed sequence of draws.
namespace kestrune::dsp {

// LFO rates, one to three modulation routes from route 0 on, one or two engine routes.
void RandomPatchModulation(PatchRandom& random, Patch& patch);

// A complete new sound of the architecture, built from the default patch and sanitised.
// Seed 0 counts as kDefaultPatchSeed.
Patch RandomizePatch(std::uint64_t seed, Architecture architecture);

// The Randomize command: a random sound of the current architecture. When the current
// sound uses its wavetable layer, the result keeps that layer (weight and wavetable-audio
// routes) with a table and position from a second stream, so that the first stream's
// sound is the same either way. Not sanitised again after the carry-over.
Patch RandomizeSound(std::uint64_t seed, const Patch& current);

} // namespace kestrune::dsp
