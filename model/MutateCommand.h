#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstdint>

// The Mutate command: three to five small, audible nudges, never to anything locked.
namespace kestrune::dsp {

// What decides whether a control may be nudged: the sound whose locks and tempo
// divisions count, which sources sound, and the patch being nudged (whose values count).
struct MutationScope {
    const Patch& lockSource;
    bool activeSources[kSourceSlotCount] = {}; // slot 3 is never active
    const Patch& patch;

    // The scope MutateSound uses: a source is active when its strip is on and up and the
    // architecture (or, for a hybrid sound, its weight) voices it, or when an enabled engine
    // route reads its audio.
    static MutationScope For(const Patch& lockSource, const Patch& patch);

    bool IsMutableControl(ControlId id) const;
};

enum class MutationCandidateKind : std::uint8_t { Control = 0, ModulationRoute = 1, EngineRoute = 2 };

struct MutationCandidate {
    MutationCandidateKind kind = MutationCandidateKind::Control;
    std::uint16_t index = 0; // a ControlId or a route slot
};

// The current sound with three to five of its audible controls or route amounts moved a
// little (fewer when the candidates run out). A strength that is not finite or at most 0
// returns the sound unchanged but for its release stages being filled in. Seed 0 counts
// as kDefaultPatchSeed. The result is not sanitised.
Patch MutateSound(const Patch& current, std::uint64_t seed, float amount);

} // namespace kestrune::dsp
