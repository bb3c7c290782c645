// A patch change redoes the working patch's derivation (release stages, tempo sync, relative
// macros) only on the chunks the derivation may write and those the new patch changed: the
// working patch must still be the derivation of the last patch, byte for byte in every field.
#include "tests/engine/synth/EngineTestSupport.h"

#include "engine/synth/WorkingPatchChunks.h"
#include "model/EnvelopeRules.h"
#include "model/RandomPatch.h"
#include "model/RelativeMacros.h"
#include "model/TempoSync.h"
#include "tests/model/PatchFieldVisitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr ControlId kCutoff = 9;
constexpr ControlId kAttack = 14;
constexpr ControlId kChorusDepth = 145; // milliseconds
constexpr ControlId kLfo1Rate = 154;
constexpr ControlId kUnisonVoices = 137; // written by id, not as a float field

// Takes and returns the patch by value, so calls can be nested and the caller's patch stays as it
// was. Targets fill the slot from entry 0 and must fit its target array.
Patch WithMacro(Patch p, int slot, float amount, std::initializer_list<ControlId> targets)
{
    RelativeMacro& macro = p.macro[slot];
    macro.present = true;
    macro.amount = amount;
    int t = 0;
    for (ControlId id : targets)
        macro.target[t++] = {id, RelativeMode::Exponential, 1.0f};
    return p;
}

Patch Synced(Patch p, ControlId id, std::uint8_t division)
{
    p.tempo.control[id] = division;
    return p;
}

bool Marked(const PatchChunkMask& mask, std::size_t byte)
{
    // Each word holds 64 chunk bits: chunk 70 is bit 6 of words[1]. With all set, the words are
    // not consulted.
    const std::size_t chunk = byte / kPatchChunkBytes;
    return mask.all || ((mask.words[chunk / 64] >> (chunk % 64)) & 1u) != 0;
}

// The check runs one way: a chunk marked without being changed passes, a changed byte in an
// unmarked chunk fails.
TEST(DerivationWrites, NameEveryChunkTheDerivationChanges)
{
    Patch slews;
    slews.rhythm[2].smooth_division = 11;
    slews.mod.route[5].slew_division = 14;
    slews.route.engine[3].slew_division = 20;
    Patch assigned;
    assigned.release_stages = DefaultReleaseStages(assigned);
    // Flipping env makes these stages differ from the defaults for the same patch.
    assigned.release_stages.env = !assigned.release_stages.env;
    const std::vector<std::pair<std::string, Patch>> cases = {
        {"default", Patch{}},
        {"assigned release stages", assigned},
        {"synced rate, seconds and milliseconds",
         Synced(Synced(Synced(Patch{}, kLfo1Rate, 17), kAttack, 8), kChorusDepth, 5)},
        {"impossible division", Synced(Patch{}, kCutoff, 200)},
        {"division of an unsyncable control", Synced(Patch{}, kCutoff, 17)},
        {"synced slews", slews},
        {"macro", WithMacro(Patch{}, 1, 0.5f, {kCutoff, kAttack})},
        {"macro on a control written by id", WithMacro(Patch{}, 6, -0.7f, {kUnisonVoices})},
        {"random hybrid", RandomizePatch(17, Architecture::Hybrid)},
        {"random fm", RandomizePatch(23, Architecture::Fm)},
    };
    for (const auto& [name, source] : cases) {
        Patch derived;
        // A raw byte copy also carries padding, which plain assignment need not do.
        std::memcpy(&derived, &source, sizeof(Patch));
        // The three steps edit the patch in place, each working on what the one before left, so
        // their order is part of the expected result.
        EnsureReleaseStages(derived);
        ApplyTempoSync(derived, 97.0f);
        ApplyRelativeMacros(derived);
        // Asked of the source, not the derived patch: the mask has to predict the writes
        // beforehand.
        const PatchChunkMask writes = DerivationWrites(source);
        const std::vector<unsigned char> before = testing::FieldImage(source);
        const std::vector<unsigned char> after = testing::FieldImage(derived);
        // The images are indexed by byte offset within Patch, so i also selects the chunk in
        // Marked.
        for (std::size_t i = 0; i < sizeof(Patch); ++i) {
            EXPECT_TRUE(before[i] == after[i] || Marked(writes, i))
                << name << ": byte " << i << " changed outside the writes";
        }
    }
}

// Each step changes the engine's patch, tempo or preparation; after each, the working patch is
// the one a fresh engine prepared alike makes of the same patch at the same tempo.
struct Step {
    std::string name;
    std::function<void(SynthEngine&)> apply;
};

TEST(PatchChangesDuringPlay, TheWorkingPatchIsTheDerivationOfTheLastPatch)
{
    // last, tempo and quality record what the playing engine was last given. Steps update them as
    // they act, and the fresh engine is set up from them, so a step that changes the engine
    // without recording it would make the comparison fail.
    Patch base;
    base.performance.voice_limit = 16;
    Patch last = base;
    float tempo = 0.0f;
    Quality quality = Quality::Factor2;
    const auto set = [&](Patch p) {
        // The patch is captured by copy because the parameter is gone once set returns; last is
        // captured by reference and outlives the steps.
        return [&, p](SynthEngine& e) {
            last = p;
            e.SetPatch(p);
        };
    };
    Patch moved = base;
    // Differs from base in the cutoff alone, so switching between the two is a small plain edit
    // beside whatever sync or macro is active.
    moved.filter.cutoff *= 0.8f;
    // Order matters, since each step starts from the working patch the previous one left. Taking
    // the macro away, for example, must bring back the plain cutoff rather than keep the moved
    // one.
    const std::vector<Step> steps = {
        {"a macro moves the cutoff", set(WithMacro(base, 2, 0.5f, {kCutoff}))},
        {"its amount back to 0", set(WithMacro(base, 2, 0.0f, {kCutoff}))},
        {"the macro taken away", set(base)},
        {"an LFO rate synced", set(Synced(base, kLfo1Rate, 17))},
        {"a host tempo", [&](SynthEngine& e) { e.SetHostTempo(tempo = 140.0f); }},
        {"a plain value beside the sync", set(Synced(moved, kLfo1Rate, 17))},
        {"the sync taken away", set(moved)},
        {"the host tempo gone", [&](SynthEngine& e) { e.SetHostTempo(tempo = 0.0f); }},
        {"a new quality, then the same patch",
         [&](SynthEngine& e) {
             // The assignment inside the call records the new quality for the fresh engine, as the
             // tempo steps do for tempo.
             e.Prepare(kRate, 512, quality = Quality::Factor4);
             e.SetPatch(last);
         }},
        {"a macro on a control written by id", set(WithMacro(moved, 0, 0.6f, {kUnisonVoices, kCutoff}))},
        {"a plain value beside it", set(WithMacro(base, 0, 0.6f, {kUnisonVoices, kCutoff}))},
    };
    auto engine = MakeEngine(base);
    // Six notes, 48 to 73 in fives, stay under the limit of 16, so the patch changes reach an
    // engine that is sounding.
    for (int n = 0; n < 6; ++n)
        engine->NoteOn(static_cast<std::uint8_t>(48 + 5 * n), 0.7f);
    Render(*engine, 512, 256);
    for (const Step& step : steps) {
        step.apply(*engine);
        Render(*engine, 256, 256);
        // A new engine for every step has no earlier patch behind it, so nothing stale can hide in
        // the reference.
        auto fresh = std::make_unique<SynthEngine>();
        fresh->Prepare(kRate, 512, quality);
        fresh->SetHostTempo(tempo);
        fresh->SetPatch(last);
        // Comparing inside EXPECT_TRUE keeps a failure to the step's name instead of a dump of
        // both images, and later steps still run.
        EXPECT_TRUE(testing::FieldImage(engine->WorkingPatch()) == testing::FieldImage(fresh->WorkingPatch()))
            << "after " << step.name;
    }
}

} // namespace
} // namespace kestrune::dsp
