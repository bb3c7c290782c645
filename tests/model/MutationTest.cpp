/*
 * Runs MutatePatch and the two nudge helpers over fixed seeds and checks what may and may not
 * change in a patch. The nudge test rebuilds the arithmetic beside the real calls, while the
 * others start from a RandomSound, often with a field forced to an edge value, and read the result
 * through Mutated. Chance-based rules are checked over many seeds, with limits on single results
 * and loose bounds on counts. Because the seeds are fixed, a run repeats exactly, and a failure
 * points to changed behaviour and not to luck. The final test compares whole-patch hashes, so it
 * reacts to changes the targeted checks miss.
 */
#include "VariationTestSupport.h"

#include "model/Mutation.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;
using kestrune::dsp::testing::PatchHash;
using kestrune::dsp::testing::RandomSound;
using kestrune::dsp::testing::SameRecord;

namespace {

// Used as mutation amounts. NaN compares false with everything, so a plain min/max clamp can let
// it through, and it needs its own check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Holds the mutated patch on the heap, so the loops below can keep several results at once without
// large stack objects.
std::unique_ptr<Patch> Mutated(const Patch& source, std::uint64_t seed, float amount)
{
    return std::make_unique<Patch>(MutatePatch(source, seed, amount));
}

} // namespace

// Two generators start from the same seed: one feeds the nudges, the other supplies the raw draws
// for the expected values. The draws are taken in the order of the nudge calls, u1 for the linear
// one and u2 for the exponential one.
TEST(Mutation, NudgesFollowTheirFormulasWithOneDrawEach)
{
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        PatchRandom random(seed);
        PatchRandom copy(seed);
        const float u1 = copy.Unit();
        const float u2 = copy.Unit();
        const float lin = NudgeLinear(random, 0.3f, 0.5f, -0.8f, 2.0f);
        // The span is 2.0 - (-0.8) = 2.8, and 2u - 1 turns a unit draw into a signed one. A draw
        // of 0.75 gives 0.3 + 0.5 * 2.8 * 0.5 = 1.0, while 0.1 gives -0.82, which the clamp raises
        // to -0.8. The comparison is exact, so the grouping of the products matters: another order
        // may round differently.
        float expected = 0.3f + ((2.0f * u1 - 1.0f) * 2.8f) * 0.5f;
        expected = expected < -0.8f ? -0.8f : expected > 2.0f ? 2.0f : expected;
        EXPECT_EQ(lin, expected);
        const float ex = NudgeExponential(random, 500.0f, 0.3f, 20.0f, 24000.0f);
        const float logSpan = std::log(24000.0f) - std::log(20.0f);
        // The same step taken in log space, so equal draws scale the value by equal factors. The
        // log span is about 7.09, and at amount 0.3 a unit draw moves 500 by a factor of at most
        // about 8.4 either way.
        float t = std::exp(std::log(500.0f) + (logSpan * (2.0f * u2 - 1.0f)) * 0.3f);
        t = t < 20.0f ? 20.0f : t > 24000.0f ? 24000.0f : t;
        EXPECT_EQ(ex, t);
        // Equal states show that each nudge used up exactly one draw. An extra draw could leave
        // both values right and still shift whatever is drawn next.
        EXPECT_EQ(random.state, copy.state);
    }
    // With amount 0 the draw has no effect but the clamp still applies: 0.9 falls to 0.8, and 0.25
    // stays exact. The exponential form goes through log and exp, so it is compared with a
    // tolerance.
    PatchRandom random(9);
    EXPECT_EQ(NudgeLinear(random, 0.9f, 0.0f, 0.0f, 0.8f), 0.8f);
    EXPECT_EQ(NudgeLinear(random, 0.25f, 0.0f, 0.0f, 0.8f), 0.25f);
    EXPECT_NEAR(NudgeExponential(random, 0.0625f, 0.0f, 0.125f, 16.0f), 0.125f, 1e-7f);
}

TEST(Mutation, AmountZeroOnlyClampsIntoTheNudgeRanges)
{
    auto fm = RandomSound(3, Architecture::Fm);
    // These three values lie outside the nudge ranges, so even a zero amount has to move them.
    fm->mix.engine[0].filter_resonance = 0.9f;
    fm->fm.op[2].ratio = 0.0625f;
    fm->gain = 0.95f;
    const auto out = Mutated(*fm, 8, 0.0f);
    EXPECT_EQ(out->mix.engine[0].filter_resonance, 0.8f);
    EXPECT_NEAR(out->fm.op[2].ratio, 0.125f, 1e-6f);
    // The clamped gain may land a rounding step below 0.9 but not above it, hence a hard upper
    // limit beside the tolerance.
    EXPECT_LE(out->gain, 0.9f);
    EXPECT_NEAR(out->gain, 0.9f, 1e-6f);
    EXPECT_EQ(out->mix.engine[1].level, fm->mix.engine[1].level); // linear nudges add nothing
    // Only the mod and route records are compared, since the fields set above are meant to differ.
    EXPECT_TRUE(SameRecord(*out, FieldImage(*out), FieldImage(*fm), out->mod));
    EXPECT_TRUE(SameRecord(*out, FieldImage(*out), FieldImage(*fm), out->route));
}

TEST(Mutation, AmountLimitsAndSeedZero)
{
    const auto source = RandomSound(4, Architecture::Hybrid);
    // Full strength is the reference for amounts above 1, infinity included. Zero strength,
    // further down, is the reference for negative amounts and NaN.
    const auto full = FieldImage(*Mutated(*source, 77, 1.0f));
    EXPECT_TRUE(FieldImage(*Mutated(*source, 77, 5.0f)) == full);
    EXPECT_TRUE(FieldImage(*Mutated(*source, 77, kInf)) == full);
    const auto none = FieldImage(*Mutated(*source, 77, 0.0f));
    EXPECT_TRUE(FieldImage(*Mutated(*source, 77, -3.0f)) == none);
    EXPECT_TRUE(FieldImage(*Mutated(*source, 77, kNaN)) == none);
    // Seed 0 stands for the default seed, so both must give the same patch.
    EXPECT_TRUE(FieldImage(*Mutated(*source, 0, 0.6f)) == FieldImage(*Mutated(*source, kDefaultPatchSeed, 0.6f)));
}

TEST(Mutation, SilentDelayAndReverbStayOffButForARareChance)
{
    auto source = RandomSound(6, Architecture::Subtractive);
    source->fx.delay_mix = 0.0f;
    source->fx.reverb_mix = 0.0f;
    int delaysOn = 0;
    int reverbsOn = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // Below the strength where the rare switch-on may happen, delay time and feedback must
        // also stay as they were, not just the mix.
        for (float amount : {0.3f, 0.45f}) {
            const auto out = Mutated(*source, seed, amount);
            EXPECT_EQ(out->fx.delay_mix, 0.0f);
            EXPECT_EQ(out->fx.delay_time, source->fx.delay_time);
            EXPECT_EQ(out->fx.delay_feedback, source->fx.delay_feedback);
        }
        // Reverb is held to its off state up to 0.5, a little further than the delay above.
        const auto half = Mutated(*source, seed, 0.5f);
        EXPECT_EQ(half->fx.reverb_mix, 0.0f);
        EXPECT_EQ(half->fx.reverb_decay, source->fx.reverb_decay);
        const auto strong = Mutated(*source, seed, 1.0f);
        // A changed time or decay counts as a switch-on. The bounds below are wide on purpose:
        // above 0 shows the chance exists, and under 40 of 300 shows it stays rare.
        delaysOn += strong->fx.delay_time != source->fx.delay_time ? 1 : 0;
        reverbsOn += strong->fx.reverb_decay != source->fx.reverb_decay ? 1 : 0;
    }
    EXPECT_GT(delaysOn, 0); // about 7 in 300
    EXPECT_LT(delaysOn, 40);
    EXPECT_GT(reverbsOn, 0); // about 6 in 300
    EXPECT_LT(reverbsOn, 40);
}

TEST(Mutation, SilentHybridGetsAudibleWeights)
{
    auto hybrid = RandomSound(7, Architecture::Hybrid);
    hybrid->hybrid = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // At 0.05 a nudge from zero would leave the weights close to silence. Subtractive and
        // additive must come out at the same exact values for each seed, so they are assigned and
        // not nudged, while fm keeps its tiny mutated weight.
        const auto out = Mutated(*hybrid, seed, 0.05f);
        EXPECT_EQ(out->hybrid.subtractive, 0.55f);
        EXPECT_EQ(out->hybrid.additive, 0.45f);
        EXPECT_LT(out->hybrid.fm, 0.02f); // as mutated
    }
}

TEST(Mutation, CarrierLevelFloor)
{
    auto fm = RandomSound(8, Architecture::Fm);
    // Starts from a silent first operator. The floor must hold at amount 0 too, where a nudge adds
    // nothing.
    fm->fm.op[0].level = 0.0f;
    for (std::uint64_t seed = 1; seed <= 50; ++seed)
        for (float amount : {0.0f, 0.4f, 1.0f})
            EXPECT_GE(Mutated(*fm, seed, amount)->fm.op[0].level, 0.35f);
}

// Each case pairs an architecture and amount with whether the voice count may move. The amounts
// 0.42 and 0.67 must never move it, while 1.0 must move it for some seed in the subtractive and
// hybrid sounds.
TEST(Mutation, UnisonMovesByAtMostOneAndOnlyAboveTheThreshold)
{
    struct Case {
        Architecture architecture;
        float amount;
        bool mayChange;
    };
    const Case cases[] = {
        {Architecture::Subtractive, 0.42f, false}, {Architecture::Subtractive, 1.0f, true},
        {Architecture::Hybrid, 0.67f, false},      {Architecture::Hybrid, 1.0f, true},
        {Architecture::Fm, 1.0f, false},           {Architecture::Additive, 1.0f, false},
    };
    for (const Case& c : cases) {
        auto source = RandomSound(9, c.architecture);
        // Four voices leave room for a step in both directions.
        source->unison.voices = 4;
        int changed = 0;
        for (std::uint64_t seed = 1; seed <= 250; ++seed) {
            const auto out = Mutated(*source, seed, c.amount);
            // The cast comes before the subtraction, so going from 4 to 3 voices reads as -1 and
            // not as a huge unsigned number.
            const int step = static_cast<int>(out->unison.voices) - 4;
            EXPECT_LE(std::abs(step), 1);
            changed += step != 0 ? 1 : 0;
        }
        if (c.mayChange)
            EXPECT_GT(changed, 0) << int(c.architecture) << " " << c.amount;
        else
            EXPECT_EQ(changed, 0) << int(c.architecture) << " " << c.amount;
    }
}

TEST(Mutation, PartialsStayInRange)
{
    auto additive = RandomSound(10, Architecture::Additive);
    // Starting at both ends of the range puts the clamps to work. From 48 the result may lie
    // between 38 and 48, from 1 between 1 and 11.
    for (std::uint32_t partials : {1u, 48u}) {
        additive->add.partials = partials;
        for (std::uint64_t seed = 1; seed <= 100; ++seed) {
            const auto out = Mutated(*additive, seed, 1.0f);
            EXPECT_GE(out->add.partials, 1u);
            EXPECT_LE(out->add.partials, 48u);
            EXPECT_LE(std::abs(static_cast<int>(out->add.partials) - static_cast<int>(partials)), 10);
        }
    }
}

TEST(Mutation, ModulationGainsAtMostOneRouteOfEachKind)
{
    const auto source = RandomSound(12, Architecture::Subtractive);
    int newRoutes = 0;
    int newEngineRoutes = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const auto out = Mutated(*source, seed, 1.0f);
        int routes = 0;
        int engines = 0;
        // Counts flags that differ in either direction, so switching a route off would use up the
        // allowance of one as well.
        for (int r = 0; r < kModulationRouteCount; ++r)
            routes += out->mod.route[r].enabled != source->mod.route[r].enabled ? 1 : 0;
        for (int r = 0; r < kEngineRouteCount; ++r)
            engines += out->route.engine[r].enabled != source->route.engine[r].enabled ? 1 : 0;
        EXPECT_LE(routes, 1);
        EXPECT_LE(engines, 1);
        newRoutes += routes;
        newEngineRoutes += engines;
    }
    // The lower bounds guard against a mutation that never adds a route, which the limits above
    // would accept.
    EXPECT_GT(newRoutes, 10);       // about 40 in 200
    EXPECT_GT(newEngineRoutes, 5);  // about 25 in 200
}

// Pinned so that any change to the order or the formulas of the draws shows.
TEST(Mutation, PinnedMutations)
{
    const float amounts[2] = {0.3f, 0.9f};
    // Rows follow the numeric values of Architecture from 0 to 4, columns follow amounts.
    // Reordering the enum breaks the match even if the mutation is unchanged.
    const std::uint64_t expected[5][2] = {
        {0x9030885a4454977fULL, 0xca3f22147f75844eULL},
        {0x85d184e72d8e1573ULL, 0x7300425c1e6d7e2eULL},
        {0xc20006690e06778aULL, 0x33084a16862b2b08ULL},
        {0x66b1d8f06b41f11aULL, 0x791a9e790dd71d75ULL},
        {0x7da952a52909d877ULL, 0x33cc419e3139fecdULL},
    };
    for (int arch = 0; arch < 5; ++arch)
        for (int a = 0; a < 2; ++a) {
            const auto source = RandomSound(1, static_cast<Architecture>(arch));
            const auto out = Mutated(*source, 1234, amounts[a]);
            // On failure the new hash is printed with its architecture and amount, so the table
            // entry it belongs to can be found.
            EXPECT_EQ(PatchHash(*out), expected[arch][a])
                << std::hex << "architecture " << arch << " amount " << amounts[a] << " hash 0x" << PatchHash(*out);
        }
}
