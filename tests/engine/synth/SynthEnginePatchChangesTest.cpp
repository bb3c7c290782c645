// Patch changes during play: the engine notes which chunks of the working patch each change
// touched, and voices copy only those and what their own routes wrote. A voice's copy must still
// hold the working patch's values wherever no route of the voice writes.
#include "tests/engine/synth/EngineTestSupport.h"

#include "engine/synth/SynthEnginePatchChanges.h"
#include "engine/synth/MasterBusControls.h"
#include "engine/synth/VisualSnapshot.h"
#include "model/ControlAccess.h"
#include "model/ControlMapping.h"
#include "model/Mutation.h"
#include "model/RandomPatch.h"
#include "tests/model/PatchFieldVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

TEST(PatchChunks, CopyingTheChangedChunksMakesTheSamePatch)
{
    Patch a;
    Patch b = MutatePatch(a, 77, 0.5f);
    b.mod.route[23].depth = 0.125f; // near the end of the patch
    b.architecture = Architecture::Fm; // the first bytes
    Patch updated = a;
    PatchChunkMask changed;
    UpdatePatchChunks(b, updated, changed);
    EXPECT_EQ(std::memcmp(&updated, &b, sizeof(Patch)), 0);
    EXPECT_FALSE(changed.all);

    Patch copy = a;
    CopyPatchChunks(b, copy, changed);
    EXPECT_EQ(std::memcmp(&copy, &b, sizeof(Patch)), 0);

    PatchChunkMask none;
    UpdatePatchChunks(b, updated, none);
    for (std::uint64_t word : none.words)
        EXPECT_EQ(word, 0u) << "an equal patch changes nothing";
}

TEST(PatchChunks, TheHistoryReachesBackOnlyAsFarAsItWasKept)
{
    PatchChangeHistory history;
    PatchChunkMask step;
    for (std::uint64_t g = 1; g <= 12; ++g) {
        step = PatchChunkMask{};
        step.MarkByte(g * kPatchChunkBytes);
        history.Record(g, g + 1, step);
    }
    PatchChunkMask out;
    ASSERT_TRUE(history.ChangesBetween(10, 13, out));
    for (std::size_t chunk = 0; chunk < kPatchChunkCount; ++chunk) {
        const bool marked = ((out.words[chunk / 64] >> (chunk % 64)) & 1u) != 0;
        EXPECT_EQ(marked, chunk >= 10 && chunk <= 12) << chunk;
    }
    PatchChunkMask same;
    EXPECT_TRUE(history.ChangesBetween(13, 13, same));
    PatchChunkMask far;
    EXPECT_FALSE(history.ChangesBetween(2, 13, far)) << "older than the kept steps";
    EXPECT_FALSE(history.ChangesBetween(0, 13, far)) << "a voice that never adopted copies everything";
}

// Bytes of the working patch a voice's routes may overwrite: their destinations' floats.
std::vector<bool> RoutedBytes(const Patch& working)
{
    std::vector<bool> routed(sizeof(Patch), false);
    const auto mark = [&](ControlId c) {
        if (c >= kControlCount)
            return;
        const std::int32_t offset = MappingOf(c).fieldOffset;
        if (offset < 0) {
            routed.assign(sizeof(Patch), true); // written by id: anything may differ
            return;
        }
        for (int b = 0; b < 4; ++b)
            routed[static_cast<std::size_t>(offset + b)] = true;
    };
    for (const ModulationRoute& r : working.mod.route)
        if (r.enabled)
            mark(r.destination);
    for (const EngineRoute& r : working.route.engine)
        if (r.enabled && r.target == EngineRouteTarget::Control)
            mark(r.control);
    return routed;
}

// The first byte where a voice's copy differs from the working patch outside routed fields.
// Only the fields' bytes count: padding holds whatever the memory held before (an assignment
// leaves the patch's tail padding alone, and a voice's patch is not zeroed when it is made).
std::string FirstUnroutedDifference(const Patch& copy, const Patch& working)
{
    const std::vector<bool> routed = RoutedBytes(working);
    const std::vector<unsigned char> a = testing::FieldImage(copy);
    const std::vector<unsigned char> b = testing::FieldImage(working);
    for (std::size_t i = 0; i < sizeof(Patch); ++i)
        if (!routed[i] && a[i] != b[i])
            return "byte " + std::to_string(i);
    return "";
}

TEST(PatchChangesDuringPlay, TheCopyCheckComparesFieldsNotPadding)
{
    const Patch working = RandomizePatch(99, Architecture::Hybrid);
    Patch copy = working;
    // Every field equal, every padding byte different.
    std::vector<bool> field(sizeof(Patch), false);
    auto* bytes = reinterpret_cast<unsigned char*>(&copy);
    testing::ForEachPatchField(copy, [&](auto& f) {
        const auto at = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(&f) - bytes);
        std::fill_n(field.begin() + static_cast<std::ptrdiff_t>(at), sizeof f, true);
    });
    for (std::size_t i = 0; i < sizeof(Patch); ++i)
        if (!field[i])
            bytes[i] = static_cast<unsigned char>(~reinterpret_cast<const unsigned char*>(&working)[i]);
    ASSERT_NE(std::memcmp(&copy, &working, sizeof(Patch)), 0) << "the patch has padding";
    EXPECT_EQ(FirstUnroutedDifference(copy, working), "");

    copy.release_stages.assigned = !working.release_stages.assigned; // the patch's last byte of data
    EXPECT_EQ(FirstUnroutedDifference(copy, working),
              "byte " + std::to_string(offsetof(Patch, release_stages) + offsetof(ReleaseStages, assigned)));
}

TEST(PatchChangesDuringPlay, EveryVoiceCopyFollowsTheWorkingPatch)
{
    for (Architecture architecture : {Architecture::Subtractive, Architecture::Hybrid, Architecture::Fm}) {
        Patch patch = RandomizePatch(4242 + static_cast<std::uint64_t>(architecture), architecture);
        for (RhythmLane& lane : patch.rhythm)
            lane.present = false;
        patch.performance.voice_limit = 16;
        auto engine = MakeEngine(patch);
        for (int n = 0; n < 10; ++n)
            engine->NoteOn(static_cast<std::uint8_t>(40 + 4 * n), 0.7f);
        for (int block = 0; block < 40; ++block) {
            // One change a block, several at once, more than the history keeps, tempo changes.
            const int changes = block % 7 == 3 ? 12 : block % 5 == 1 ? 3 : 1;
            for (int c = 0; c < changes; ++c) {
                Patch p = MutatePatch(patch, static_cast<std::uint64_t>(block * 31 + c), 0.15f);
                p.architecture = architecture;
                for (RhythmLane& lane : p.rhythm)
                    lane.present = false;
                engine->SetPatch(p);
            }
            if (block % 4 == 2)
                engine->SetHostTempo(90.0f + static_cast<float>(block));
            if (block == 20)
                engine->NoteOn(90, 0.5f);
            Render(*engine, 128, 128);
            for (int v = 0; v < kVoiceCount; ++v) {
                const Voice& voice = engine->VoiceAt(v);
                if (!voice.IsActive())
                    continue;
                EXPECT_EQ(FirstUnroutedDifference(voice.PatchCopy(), engine->WorkingPatch()), "")
                    << "voice " << v << " after block " << block << ", architecture " << static_cast<int>(architecture);
            }
        }
    }
}

// The engine's own copy for the master-bus routes follows patch changes too: every master-bus
// control that no route moves shows its patch value live, and a route that is taken away leaves
// its control at the patch value.
TEST(PatchChangesDuringPlay, TheMasterBusFollowsTheWorkingPatch)
{
    Patch patch;
    patch.mod.route[0] = Route(ModSourceKind::Lfo1, 141, ModMode::Add, 0.4f);
    patch.mod.route[1] = Route(ModSourceKind::Envelope, 0, ModMode::Add, 0.2f);
    auto engine = MakeEngine(patch);
    engine->NoteOn(60, 0.8f);
    for (int block = 0; block < 30; ++block) {
        Patch p = patch;
        if (block >= 15) { // the routes are taken away
            p.mod.route[0].enabled = false;
            p.mod.route[1].enabled = false;
        }
        const float x = static_cast<float>(block % 7) / 7.0f;
        SetControlValue(p, 143, x);
        SetControlValue(p, 146, 1.0f - x);
        SetControlValue(p, 152, 0.5f * x);
        engine->SetPatch(p);
        Render(*engine, 256, 256);
        VisualSnapshot snapshot;
        engine->CaptureVisualSnapshot(snapshot);
        for (int id = 0; id < kControlCount; ++id) {
            const auto c = static_cast<ControlId>(id);
            if (!IsMasterBusControl(c) || FindControlDescriptor(c) == nullptr || (block < 15 && (c == 141 || c == 0)))
                continue;
            EXPECT_EQ(snapshot.live_values[id], snapshot.patch_values[id]) << "control " << id << " after block " << block;
        }
    }
}

// A held additive note keeps its partial table across patch changes that leave the partials'
// inputs alone, and hears a change of its shimmer at once.
TEST(PatchChangesDuringPlay, AnAdditiveNoteHearsItsShimmerChange)
{
    Patch patch;
    patch.architecture = Architecture::Additive;
    patch.add.shimmer = 0.2f;
    const auto play = [&](float laterShimmer) {
        auto engine = MakeEngine(patch);
        engine->NoteOn(57, 0.8f);
        Stereo before = Render(*engine, 1024, 256);
        Patch p = patch;
        p.filter.cutoff *= 0.9f; // a change that leaves the partials alone
        p.add.shimmer = laterShimmer;
        engine->SetPatch(p);
        Stereo after = Render(*engine, 1024, 256);
        before.left.insert(before.left.end(), after.left.begin(), after.left.end());
        return before.left;
    };
    const std::vector<float> kept = play(0.2f);
    const std::vector<float> changed = play(0.9f);
    EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + 1024, changed.begin()));
    EXPECT_FALSE(std::equal(kept.begin() + 1024, kept.end(), changed.begin() + 1024)) << "the new shimmer is not heard";
}

// The patch with its cutoff moved a little at each block, as automation moves it.
Patch Swept(Patch p, int block)
{
    p.performance.voice_limit = 16;
    p.filter.cutoff *= 0.7f + 0.02f * static_cast<float>(block % 9);
    return p;
}

// A voice derives again only the parts of its adoption whose sections the changes since its
// last one (or its routes' writes) touched. Each case plays one change a block on two engines;
// the second changes its patch ten times a block, nine of them to the same patch, so that its
// voices reach past the history and adopt everything: both must render the same.
TEST(PatchChangesDuringPlay, AVoiceAdoptingTheLastChangesPlaysAsOneAdoptingEverything)
{
    struct Case {
        const char* name;
        Patch (*change)(int block); // the patch of each block
    };
    const Case cases[] = {
        {"a plain value", [](int block) { return Swept(Patch{}, block); }},
        {"a route's depth after plain values",
         [](int block) {
             Patch p;
             p.mod.route[0] = Route(ModSourceKind::Lfo1, 9, ModMode::Add, block < 12 ? 0.3f : 0.6f);
             return Swept(p, block);
         }},
        {"a first route after plain values",
         [](int block) {
             Patch p;
             p.mod.route[4] = Route(ModSourceKind::Lfo1, 10, ModMode::Add, 0.5f);
             p.mod.route[4].enabled = block >= 12;
             return Swept(p, block);
         }},
        {"a route taken away after plain values",
         [](int block) {
             Patch p;
             p.mod.route[3] = Route(ModSourceKind::Envelope, 10, ModMode::Add, 0.4f);
             p.mod.route[3].enabled = block < 12;
             return Swept(p, block);
         }},
        {"an expression's text after plain values",
         [](int block) {
             Patch p;
             p.mod.route[1] = ExpressionRoute(block < 12 ? "rampUp(1,2s)" : "rampUp(1,3s)", 10, 0.5f);
             return Swept(p, block);
         }},
        {"the release moving alone",
         [](int block) {
             Patch p;
             p.performance.voice_limit = 16;
             p.env.release = 0.02f + 0.01f * static_cast<float>(block % 7);
             return p;
         }},
        {"a route onto the attack while the release moves",
         [](int block) {
             Patch p;
             p.mod.route[2] = Route(ModSourceKind::Lfo2, 14, ModMode::Add, 0.5f);
             p.env.release = 0.02f + 0.01f * static_cast<float>(block % 7);
             return Swept(p, block);
         }},
        {"an additive shimmer",
         [](int block) {
             Patch p;
             p.architecture = Architecture::Additive;
             p.add.shimmer = block < 10 ? 0.2f : 0.6f;
             return Swept(p, block);
         }},
        {"an operator's envelope",
         [](int block) {
             Patch p;
             p.architecture = Architecture::Fm;
             p.fm.op[1].env.release = 0.02f + 0.02f * static_cast<float>(block % 7);
             return Swept(p, block);
         }},
        {"a layer's envelopes",
         [](int block) {
             Patch p;
             p.architecture = Architecture::Hybrid;
             p.mix.engine[kSlotFm].amp_env.release = 0.02f + 0.02f * static_cast<float>(block % 7);
             p.mix.engine[kSlotSubtractive].filter_env.decay = 0.05f + 0.03f * static_cast<float>(block % 5);
             return Swept(p, block);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto play = [&](int repeats) {
            auto engine = MakeEngine(c.change(0));
            std::vector<std::uint32_t> ids;
            for (int n = 0; n < 4; ++n)
                ids.push_back(engine->NoteOn(static_cast<std::uint8_t>(45 + 7 * n), 0.8f));
            std::vector<float> out;
            for (int block = 0; block < 30; ++block) {
                if (block == 20) // the releases take the envelopes' parameters of the moment
                    for (std::uint32_t id : ids)
                        engine->NoteOff(id);
                for (int r = 0; r < repeats; ++r)
                    engine->SetPatch(c.change(block > 0 ? block - 1 : 0));
                engine->SetPatch(c.change(block));
                const Stereo s = Render(*engine, 128, 128);
                out.insert(out.end(), s.left.begin(), s.left.end());
                out.insert(out.end(), s.right.begin(), s.right.end());
            }
            return out;
        };
        const std::vector<float> few = play(0);
        const std::vector<float> all = play(9);
        ASSERT_EQ(few.size(), all.size());
        EXPECT_EQ(std::memcmp(few.data(), all.data(), few.size() * sizeof(float)), 0);
        EXPECT_GT(Peak(few), 0.001f);
    }
}

} // namespace
} // namespace kestrune::dsp
