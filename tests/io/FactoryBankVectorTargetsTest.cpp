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
    ExpectEveryTargetMatches(sounds);
}

} // namespace
} // namespace kestrune::io
