// The factory bank sounds through the engine's vector gate (tests/engine/synth/VectorGateSupport.h):
// every SIMD target against the width-1 reference, within -120 dB, with the same voice decisions.
#include "io/FactoryBank.h"
#include "tests/engine/synth/VectorGateSupport.h"

namespace kestrune::io {
namespace {

using dsp::vector_gate::Sound;
using dsp::vector_gate::VectorGate;

TEST_F(VectorGate, EveryFactorySoundRendersTheReferenceWithinRounding)
{
    std::vector<Sound> sounds;
    for (const PatchDocument& document : FactoryBank())
        sounds.push_back({document.name, document.patch});
    // The first hybrid sound that plays its classic and FM sources with no typed routes, with the
    // classic layer switched off, then the FM layer: the silenced strips render in the lanes.
    for (const PatchDocument& document : FactoryBank()) {
        const dsp::Patch& patch = document.patch;
        bool typed = false;
        for (const dsp::EngineRoute& r : patch.route.engine)
            typed = typed || r.enabled;
        if (patch.architecture != dsp::Architecture::Hybrid || typed || patch.hybrid.subtractive <= 0.01f ||
            patch.hybrid.fm <= 0.01f)
            continue;
        for (const int slot : {dsp::kSlotSubtractive, dsp::kSlotFm}) {
            dsp::Patch off = patch;
            off.mix.engine[slot].enabled = false;
            sounds.push_back({document.name + (slot == dsp::kSlotFm ? ", fm layer off" : ", classic layer off"), off,
                              true});
        }
        break;
    }
    ASSERT_EQ(sounds.size(), FactoryBank().size() + 2);
    ExpectEveryTargetMatches(sounds);
}

} // namespace
} // namespace kestrune::io
