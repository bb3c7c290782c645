// Hybrid voices led by each of their layers (wavetable, FM, additive) and with typed routes from
// one layer onto another's controls, through the vector gate of VectorGateSupport.h.
#include "tests/engine/synth/VectorGateSupport.h"

#include "model/RandomPatch.h"

namespace kestrune::dsp {
namespace {

using namespace vector_gate;

// Hybrid voices led by one layer each, with typed routes from one layer onto another's controls.
std::vector<Sound> VoiceKinds()
{
    std::vector<Sound> sounds;
    const HybridWeights leads[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.2f}, {0.0f, 0.1f, 1.0f, 0.0f},
                                   {0.6f, 0.5f, 0.4f, 0.5f}};
    const char* const names[] = {"wavetable", "fm", "additive", "all layers"};
    for (int k = 0; k < 4; ++k) {
        Patch p;
        p.architecture = Architecture::Hybrid;
        p.hybrid = leads[k];
        p.unison.voices = 3;
        p.add.partials = 20;
        sounds.push_back({std::string("hybrid ") + names[k], p});
    }
    // Seven unison voices take two vectors on four-double targets; an odd count gives a centre voice.
    Patch wide = sounds.back().patch;
    wide.unison.voices = 7;
    wide.unison.center = 0.6f;
    wide.classic.osc2Level = 0.5f;
    wide.classic.osc2_wave = ClassicWave::Triangle;
    sounds.push_back({"hybrid all layers, 7 unison voices", wide});
    for (std::uint64_t seed = 11; seed <= 13; ++seed) {
        Patch p = RandomizePatch(seed * 6007, Architecture::Hybrid);
        int typed = 0;
        for (const EngineRoute& r : p.route.engine)
            typed += r.enabled ? 1 : 0;
        sounds.push_back({"routed hybrid " + std::to_string(seed) + " (" + std::to_string(typed) + " typed routes)", p});
    }
    return sounds;
}

TEST_F(VectorGate, EveryHybridVoiceKindRendersTheReferenceWithinRounding)
{
    ExpectEveryTargetMatches(VoiceKinds());
}

} // namespace
} // namespace kestrune::dsp
