// The engine's real-time promise: after Prepare, nothing in SetPatch, SetHostTempo, the note
// calls or Render allocates. This executable replaces the global operator new with one that
// counts, so it runs apart from the other engine tests.
#include "engine/ExpressionCompiler.h"
#include "engine/RhythmLaneValues.h"
#include "engine/synth/SynthEngine.h"
#include "model/Patch.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrune::dsp {
namespace {

// Sounds that reach every renderer, the effects and the typed and modulation paths.
std::vector<Patch> PerformancePatches()
{
    std::vector<Patch> patches(5);
    patches[0].performance.voice_limit = 16;
    patches[0].unison.voices = 4;
    patches[1].architecture = Architecture::Fm;
    patches[1].fx.delay_mix = 0.4f;
    patches[1].fx.reverb_mix = 0.4f;
    patches[1].fx.chorus_mix = 0.5f;
    patches[1].fx.brightness = 3000.0f;
    patches[2].architecture = Architecture::Additive;
    patches[2].add.partials = 48;
    patches[2].performance.voice_limit = 4;
    patches[3].architecture = Architecture::Hybrid;
    patches[3].hybrid.wavetable = 0.5f;
    patches[3].mod.route[0].enabled = true;                // LFO 1 onto the cutoff
    patches[3].mod.route[1].enabled = true;                // velocity onto the master gain
    patches[3].mod.route[1].source = ModSourceKind::Velocity;
    patches[3].mod.route[1].destination = 0;
    patches[3].mod.route[2].enabled = true;                // a shape expression on the resonance
    patches[3].mod.route[2].source = ModSourceKind::Expression;
    patches[3].mod.route[2].destination = 10;
    patches[3].mod.route[2].expression = CompileExpression("rampUp(1,2s)").program;
    patches[3].route.engine[0].enabled = true;             // subtractive audio into the cutoff
    patches[3].rhythm[0].present = true;
    patches[3].rhythm[0].route[0].enabled = true;
    patches[4].architecture = Architecture::Retired;
    return patches;
}

TEST(EngineRealtime, AScriptedPerformanceAllocatesNothingAfterPrepare)
{
    const std::vector<Patch> patches = PerformancePatches();
    auto engine = std::make_unique<SynthEngine>();
    engine->Prepare(48000.0, 256, Quality::Factor2);
    std::vector<float> left(256), right(256);
    RhythmLaneValues lanes;
    lanes.active[0] = true;

    // The counter sees allocations at all.
    std::uint64_t before = test::CountedAllocations();
    {
        const test::CountAllocationsOnThisThread count;
        delete new int(1);
    }
    ASSERT_EQ(test::CountedAllocations() - before, 1u);

    before = test::CountedAllocations();
    std::optional<test::CountAllocationsOnThisThread> count;
    count.emplace();
    std::uint32_t ids[24] = {};
    int held = 0;
    for (int round = 0; round < 2; ++round) {
        for (const Patch& patch : patches) {
            engine->SetPatch(patch);
            engine->SetHostTempo(round == 1 ? 133.0f : 0.0f);
            for (int block = 0; block < 16; ++block) {
                if (block % 3 == 0 && held < 24)
                    ids[held++] = engine->NoteOn(static_cast<std::uint8_t>(36 + 5 * block + round), 0.7f,
                                                 {0.5f, 0.2f, 0.1f, -0.3f});
                if (block % 5 == 4 && held > 0) {
                    engine->NoteOff(ids[0]);
                    engine->SetNoteExpression(ids[held - 1], {-1.0f, 0.6f, 0.4f, 0.3f});
                }
                if (block == 10)
                    engine->NoteOnFrequency(261.6f, 0.9f);
                if (block == 12 && held > 1)
                    engine->KillNote(ids[1]);
                lanes.value[0] = static_cast<float>(block % 4) / 4.0f;
                engine->SetRhythmValues(lanes);
                engine->SetController(static_cast<std::uint8_t>(block), 0.5f);
                engine->Render({left.data(), left.size(), right.data(), right.size()});
            }
            engine->ReleaseAll();
            held = 0;
        }
        engine->Reset();
    }
    count.reset();
    EXPECT_EQ(test::CountedAllocations() - before, 0u);
}

} // namespace
} // namespace kestrune::dsp
