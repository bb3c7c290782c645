#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "model/PatchEnums.h"

#include <array>
#include <cstdint>
#include <vector>

// The dice of the modulation panel: plain routes get a new pairing, depth and slew, and one
// or two empty slots may be filled with pairings the sound does not have yet. Routes that an
// expression reads, random-locked routes, controller and expression routes and routes into
// locked controls stay as they are.
namespace kestrune::dsp {

struct FreeModulationPair {
    ModSourceKind source = ModSourceKind::Envelope;
    ControlId target = 0;
};

enum class RouteDiceClass : std::uint8_t { Keep = 0, Reroll = 1, Free = 2 };

// Envelope, velocity and random, then each LFO whose depth is above 0.001.
std::vector<ModSourceKind> ModulationSourceCandidates(const Patch& patch);
// The unlocked controls that the current sound makes audible, each once: the filter and
// colour controls of every present, enabled source strip, then the output colour and the
// effects that are switched on and mixed in.
std::vector<ControlId> ModulationTargetCandidates(const Patch& patch);

// Pairs of a candidate source and a modulatable candidate target that no route in use joins
// yet, targets outer and sources inner.
bool HasFreeModulationPair(const Patch& patch);
std::vector<FreeModulationPair> CollectFreeModulationPairs(const Patch& patch);

// Per route: some route's expression reads it with sent(), enabled or not.
std::array<bool, kModulationRouteCount> RoutesReadByExpressions(const Patch& patch);

// What a roll may do with one route; a route index outside 0..23 is kept.
RouteDiceClass ClassifyRouteForDice(const Patch& patch, int route, bool readByExpression);

// Whether a roll could change anything: the panel is unlocked and some route can be
// re-rolled, or some empty slot can take a free pair.
bool CanRandomizeModulation(const Patch& patch);

// Re-rolls the routes with a Mersenne Twister seeded with `seed`; locked panels change nothing.
void RandomizeModulationRoutes(Patch& patch, std::uint64_t seed);

} // namespace kestrune::dsp
