/*
 * Checks what a nudge may and may not change in a sound. The MutateSound tests build a sound with
 * RandomSound, set locks or values on it, pass it through Nudged with a seed and a strength, and
 * compare the result by field image, counted differences or hash. Locks travel inside the sound,
 * so they must be set before the nudge. The MutationScope test mutates nothing: it prepares a
 * default Patch per table row and asks whether one control may be picked.
 */
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EnvelopeRules.h"
#include "model/LockPanels.h"
#include "model/MutateCommand.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::PatchHash;
using kestrune::dsp::testing::RandomSound;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::unique_ptr<Patch> Nudged(const Patch& current, std::uint64_t seed, float amount)
{
    return std::make_unique<Patch>(MutateSound(current, seed, amount));
}

// Controls and route amounts that differ between two sounds.
int CountChanges(const Patch& a, const Patch& b)
{
    // The comparison is exact, so the smallest move counts, and each unequal pair adds 1. Slews,
    // enabled flags and locks are outside the count. A value that is NaN in both sounds would
    // count as changed, since NaN is unequal to itself.
    int changes = 0;
    for (int id = 0; id < kControlCount; ++id)
        changes += GetControlValue(a, static_cast<ControlId>(id)) != GetControlValue(b, static_cast<ControlId>(id));
    for (int r = 0; r < kModulationRouteCount; ++r)
        changes += a.mod.route[r].depth != b.mod.route[r].depth;
    for (int r = 0; r < kEngineRouteCount; ++r)
        changes += a.route.engine[r].amount != b.route.engine[r].amount;
    return changes;
}

// One row of the scope table. setup edits a default Patch before the question is asked, and name
// is used only in the failure message. The trailing underscore is needed because mutable is a
// keyword.
struct ScopeCase {
    std::string name;
    std::function<void(Patch&)> setup;
    ControlId id;
    bool mutable_;
};

} // namespace

TEST(MutateSound, NoStrengthReturnsTheSoundWithReleaseStages)
{
    auto current = RandomSound(1, Architecture::Hybrid);
    // Emptying the stages gives EnsureReleaseStages something to fill in, so the test can tell a
    // plain copy from a copy with release stages.
    current->release_stages = {};
    auto expected = std::make_unique<Patch>(*current);
    EnsureReleaseStages(*expected);
    // NaN compares false with everything, so a test for amount <= 0 alone would let it through,
    // and +infinity is above zero. Both need a finiteness check to end up here with the zero and
    // negative strengths.
    for (float amount : {0.0f, -0.5f, kNaN, kInf, -kInf})
        EXPECT_TRUE(FieldImage(*Nudged(*current, 5, amount)) == FieldImage(*expected)) << amount;
}

TEST(MutateSound, WholeSoundLockedChangesNothing)
{
    auto current = RandomSound(2, Architecture::Subtractive);
    // The expected result is the input itself, without EnsureReleaseStages applied to it as in the
    // test above.
    current->lock.panel[kPanelWholeSound] = true;
    for (std::uint64_t seed = 1; seed <= 20; ++seed)
        EXPECT_TRUE(FieldImage(*Nudged(*current, seed, 1.0f)) == FieldImage(*current));
}

TEST(MutateSound, ThreeToFiveChanges)
{
    const auto current = RandomSound(3, Architecture::Hybrid);
    std::set<int> counts;
    // The number of changes is drawn from the seed, so one seed shows only one of the three
    // counts. Sixty seeds give each count room to turn up.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const int changes = CountChanges(*current, *Nudged(*current, seed, 0.22f));
        EXPECT_GE(changes, 3);
        EXPECT_LE(changes, 5);
        counts.insert(changes);
    }
    // The range checks alone would pass if every seed gave 4 changes; comparing the set demands
    // that 3, 4 and 5 each occur.
    EXPECT_EQ(counts, (std::set<int>{3, 4, 5}));
    // Seed 0 has to behave exactly like kDefaultPatchSeed, down to the same field image.
    EXPECT_TRUE(FieldImage(*Nudged(*current, 0, 0.22f)) == FieldImage(*Nudged(*current, kDefaultPatchSeed, 0.22f)));
}

TEST(MutateSound, LastCandidateAtItsTopReflectsDownwards)
{
    auto current = RandomSound(4, Architecture::Subtractive);
    for (int id = 0; id < kControlCount; ++id)
        current->lock.control[id] = id != 10; // only the bus RESONANCE may move
    current->lock.motion = true;              // and no route amounts
    // At strength 0.5 a step is 0.006 to 0.018 of the normalised range. From a normalised 0.995 an
    // upward step would reach at least 1.001, past the top, so it is taken downwards instead and
    // ends at 0.989 or lower. Clamping would give 1.0 and fail the check below.
    current->filter.resonance = 0.995f;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto out = Nudged(*current, seed, 0.5f);
        EXPECT_LT(out->filter.resonance, 0.995f);
        EXPECT_EQ(CountChanges(*current, *out), 1); // fewer than three: the candidates ran out
    }
}

TEST(MutateSound, MotionLockKeepsRouteAmounts)
{
    auto current = RandomSound(5, Architecture::Hybrid);
    // An engine route is a candidate only when it is enabled and targets a control, so both are
    // set here. Without enabled routes the lock would have nothing to hold back.
    for (int r = 0; r < 6; ++r) {
        current->mod.route[r].enabled = true;
        current->route.engine[r].enabled = true;
        current->route.engine[r].target = EngineRouteTarget::Control;
    }
    int routeChanges = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        // Both runs use the same seed, and only the lock differs. The held result is not simply
        // the free one minus its route changes: the lock shortens the candidate list, so the same
        // draws can land on other controls.
        current->lock.motion = false;
        const auto free = Nudged(*current, seed, 0.5f);
        current->lock.motion = true;
        const auto held = Nudged(*current, seed, 0.5f);
        for (int r = 0; r < kModulationRouteCount; ++r) {
            routeChanges += free->mod.route[r].depth != current->mod.route[r].depth;
            EXPECT_EQ(held->mod.route[r].depth, current->mod.route[r].depth);
        }
        for (int r = 0; r < kEngineRouteCount; ++r) {
            routeChanges += free->route.engine[r].amount != current->route.engine[r].amount;
            EXPECT_EQ(held->route.engine[r].amount, current->route.engine[r].amount);
        }
    }
    // A single seed may pick nothing but controls, so the free runs are judged by their total. A
    // total of 0 would mean that the checks on the held runs prove nothing.
    EXPECT_GT(routeChanges, 0);
}

TEST(MutateSound, PinnedNudges)
{
    // One hash per architecture, indexed by the enum's numeric value. The input sound is generated
    // too, so a change in how RandomSound builds it moves these hashes just as a change in
    // MutateSound does.
    const std::uint64_t expected[5] = {
        0x880fd4a23bb6efa6ULL, 0xbe4b35c00a4b951dULL, 0xc7f12af2394daac9ULL,
        0x443adcd6be2176eaULL, 0xdb20ef9c5a0e9bebULL,
    };
    for (int arch = 0; arch < 5; ++arch) {
        const auto current = RandomSound(1, static_cast<Architecture>(arch));
        const auto out = Nudged(*current, 1234, 0.22f);
        // std::hex stays in force for the rest of the message, so the new hash is printed in the
        // form used by the table.
        EXPECT_EQ(PatchHash(*out), expected[arch]) << std::hex << "architecture " << arch << " hash 0x" << PatchHash(*out);
    }
}

TEST(MutationScope, WhichControlsAreMutable)
{
    // Each row stands alone and starts from the defaults, so rows can be added or reordered
    // freely. Rows that share an id, such as 147 or 203, show which condition turns the answer.
    const std::vector<ScopeCase> cases = {
        {"bus resonance", [](Patch&) {}, 10, true},
        {"gain and velocity never", [](Patch&) {}, 0, false},
        {"velocity", [](Patch&) {}, 1, false},
        {"a macro", [](Patch&) {}, 178, false},
        {"a retired id", [](Patch&) {}, 120, false},
        {"a locked control", [](Patch& p) { p.lock.control[10] = true; }, 10, false},
        {"a tempo-synced control", [](Patch& p) { p.tempo.control[147] = 17; p.fx.delay_mix = 0.3f; }, 147, false},
        {"delay time while the delay is heard", [](Patch& p) { p.fx.delay_mix = 0.3f; }, 147, true},
        {"delay time while the delay is silent", [](Patch& p) { p.fx.delay_mix = 0.0f; }, 147, false},
        {"delay time while the delay is off",
         [](Patch& p) { p.fx.delay_mix = 0.3f; p.fx.delay_enabled = false; }, 147, false},
        {"a stepped control", [](Patch&) {}, 58, false},
        {"a hybrid weight", [](Patch&) {}, 69, false},
        {"oscillator tune", [](Patch&) {}, 159, false},
        {"saw of an active subtractive source", [](Patch&) {}, 3, true},
        {"a level at zero", [](Patch& p) { p.osc.triangle = 0.0f; }, 5, false},
        {"saw of a subtractive source at level 0", [](Patch& p) { p.mix.engine[0].level = 0.0f; }, 3, false},
        {"an FM operator of a subtractive sound", [](Patch&) {}, 19, false},
        {"an FM level of an FM sound", [](Patch& p) { p.architecture = Architecture::Fm; }, 19, true},
        {"an FM ratio never", [](Patch& p) { p.architecture = Architecture::Fm; }, 25, false},
        {"a silent operator", [](Patch& p) { p.architecture = Architecture::Fm; p.fm.op[1].level = 0.0f; }, 27, false},
        {"an FM matrix cell that is off", [](Patch& p) { p.architecture = Architecture::Fm; }, 47, false},
        {"an FM matrix cell that is on", [](Patch& p) { p.architecture = Architecture::Fm; }, 46, true},
        {"the FM source heard through an engine route",
         [](Patch& p) {
             // The architecture is left at its default here: an enabled engine route that takes
             // the FM audio as its source is enough to make this FM control count as heard.
             p.route.engine[0].enabled = true;
             p.route.engine[0].source = EngineSignalSource::FmAudio;
         },
         26, true},
        {"the wavetable source of a subtractive sound", [](Patch&) {}, 203, false},
        {"the wavetable source of a hybrid sound with weight",
         [](Patch& p) { p.architecture = Architecture::Hybrid; p.hybrid.wavetable = 0.5f; }, 203, true},
        {"the wavetable source heard through an engine route",
         [](Patch& p) {
             p.route.engine[0].enabled = true;
             p.route.engine[0].source = EngineSignalSource::WavetableAudio;
         },
         203, true},
        {"the wavetable weight never",
         [](Patch& p) { p.architecture = Architecture::Hybrid; p.hybrid.wavetable = 0.5f; }, 204, false},
        {"additive envelope of a subtractive sound", [](Patch&) {}, 108, false},
        {"subtractive envelope", [](Patch&) {}, 86, true},
        {"FM send of a subtractive sound", [](Patch&) {}, 130, false},
        {"LFO rate with no route", [](Patch&) {}, 154, false},
        {"LFO rate with a route using it",
         [](Patch& p) { p.mod.route[3] = {}; p.mod.route[3].enabled = true; p.mod.route[3].source = ModSourceKind::Lfo1; },
         154, true},
        {"the other LFO is not heard",
         [](Patch& p) { p.mod.route[3] = {}; p.mod.route[3].enabled = true; p.mod.route[3].source = ModSourceKind::Lfo1; },
         156, false},
        {"LFO rate with a route onto a locked control",
         [](Patch& p) {
             // The route is reset first, so the lock falls on whichever control a default route
             // points at. A route that leads only to a locked control does not bring its LFO into
             // play.
             p.mod.route[3] = {};
             p.mod.route[3].enabled = true;
             p.mod.route[3].source = ModSourceKind::Lfo1;
             p.lock.control[p.mod.route[3].destination] = true;
         },
         155, false},
    };
    for (const ScopeCase& c : cases) {
        auto p = std::make_unique<Patch>();
        c.setup(*p);
        // Both arguments are the same sound here. MutateSound's replay passes the untouched sound
        // first and the copy with release stages second.
        const MutationScope scope = MutationScope::For(*p, *p);
        EXPECT_EQ(scope.IsMutableControl(c.id), c.mutable_) << c.name;
    }
}
