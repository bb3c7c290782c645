// MutatePatch and MutateSound replayed from their written algorithms: the order of the draws, the
// nudges and their spans, for a few seeds, sounds and strengths. The pinned hashes of mutated
// sounds are hashes of what the code makes; this replay checks once that the code makes what the
// algorithms describe. Sanitising, release stages, locked sections, route typing and the choice
// of mutable controls are their own functions with their own tests and are called as they are.
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EngineRouteTyping.h"
#include "model/EnvelopeRules.h"
#include "model/LockedSections.h"
#include "model/Locks.h"
#include "model/ModulationRouteUse.h"
#include "model/MutateCommand.h"
#include "model/Mutation.h"
#include "model/RandomPatch.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;

namespace {

// The random stream of the replay, written out separately so that it does not lean on the
// generator under test. All helpers advance the one state, so a draw that is added, dropped or
// moved shifts every value after it and shows up in the comparison.
struct Draws {
    std::uint64_t state;

    // The shifts and xors in Step turn 0 into 0, so a zero state would never leave zero. Seed 0
    // therefore starts from a fixed non-zero state.
    explicit Draws(std::uint64_t seed) : state(seed == 0 ? 0xD1B54A32D192ED03ULL : seed) {}
    std::uint64_t Step()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state;
    }
    float Unit()
    {
        Step();
        // The multiplication shapes only the output; the state keeps its unmultiplied value.
        // Shifting by 40 leaves the top 24 bits, which a float holds exactly, so the result runs
        // from 0 up to but not including 1.
        return static_cast<float>((state * 0x2545F4914F6CDD1DULL) >> 40) / 16777216.0f;
    }
    // Returns 0 to n - 1. n must not be 0, since the remainder would be undefined; the candidate
    // loop checks for an empty list first.
    std::uint64_t Pick(std::uint64_t n)
    {
        Step();
        return (state * 0x2545F4914F6CDD1DULL) % n;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(float p) { return Unit() < p; }

    // k is the largest move as a fraction of the span. With a span of 0 to 1, k = 0.45 and u =
    // 0.75 the value rises by 0.5 * 0.45 = 0.225. The grouping of the products affects float
    // rounding, and the results are compared exactly, so keep it.
    void Lin(float& v, float k, float lo, float hi)
    {
        const float u = Unit();
        v = std::clamp(v + ((2.0f * u - 1.0f) * (hi - lo)) * k, lo, hi);
    }
    // Moves by a ratio instead of a distance. For 0.125 to 16, k = 0.18 and u = 0.75, a value of 1
    // is multiplied by 128 to the power 0.09 and becomes about 1.55. lo must be above 0, and the
    // value is clamped before the logarithm because a zero or negative one has no finite
    // logarithm.
    void Exp(float& v, float k, float lo, float hi)
    {
        const float u = Unit();
        const float c = std::clamp(v, lo, hi);
        v = std::clamp(std::exp(std::log(c) + ((std::log(hi) - std::log(lo)) * (2.0f * u - 1.0f)) * k), lo, hi);
    }
};

// Destinations for newly made routes. They are picked by position, so the order of the list
// matters as much as its contents.
constexpr ControlId kTargets[15] = {9, 10, 11, 25, 26, 34, 59, 60, 61, 62, 138, 139, 146, 149, 142};

// Takes seven draws whatever k is. Times move by ratio, sustain and curves by distance, and
// callers scale k down for envelopes that should move less.
void Envelope(Draws& d, EnvelopeParams& e, float k)
{
    d.Exp(e.attack, 0.3f * k, 0.0003f, 4.0f);
    d.Exp(e.decay, 0.25f * k, 0.001f, 6.0f);
    d.Lin(e.sustain, 0.28f * k, 0.0f, 1.0f);
    d.Exp(e.release, 0.28f * k, 0.001f, 8.0f);
    d.Lin(e.attack_curve, 0.2f * k, -1.0f, 1.0f);
    d.Lin(e.decay_curve, 0.18f * k, -1.0f, 1.0f);
    d.Lin(e.release_curve, 0.18f * k, -1.0f, 1.0f);
}

void Subtractive(Draws& d, Patch& p, float k)
{
    d.Lin(p.osc.sine, 0.45f * k, 0.0f, 1.0f);
    d.Lin(p.osc.saw, 0.45f * k, 0.0f, 1.0f);
    d.Lin(p.osc.square, 0.42f * k, 0.0f, 1.0f);
    d.Lin(p.osc.triangle, 0.42f * k, 0.0f, 1.0f);
    d.Lin(p.osc.noise, 0.28f * k, 0.0f, 0.8f);
    d.Lin(p.osc.pulse_width, 0.2f * k, 0.05f, 0.95f);
    d.Exp(p.filter.cutoff, 0.32f * k, 30.0f, 21000.0f);
    d.Lin(p.filter.resonance, 0.3f * k, 0.0f, 0.98f);
    d.Lin(p.filter.drive, 0.22f * k, 0.0f, 1.0f);
    d.Lin(p.filter.env, 0.2f * k, -1.0f, 1.0f);
    d.Lin(p.unison.detune, 0.15f * k, 0.0f, 50.0f);
    d.Lin(p.unison.width, 0.14f * k, 0.0f, 1.0f);
    // Below the threshold the && stops before Chance, so no draw is spent. At k = 0.4 this line
    // draws, but the voice step below, which needs more than 0.42, does not.
    if (k > 0.35f && d.Chance(0.08f * k))
        p.filter.model = p.filter.model == FilterModel::Multimode ? FilterModel::Ladder : FilterModel::Multimode;
    if (k > 0.42f && d.Chance(0.06f * k)) {
        const int step = d.Unit() < 0.5f ? 1 : -1;
        p.unison.voices = static_cast<std::uint32_t>(std::clamp(static_cast<int>(p.unison.voices) + step, 1, 8));
    }
}

void Fm(Draws& d, Patch& p, float k)
{
    for (FmOperator& op : p.fm.op) {
        d.Exp(op.ratio, 0.18f * k, 0.125f, 16.0f);
        d.Lin(op.level, 0.22f * k, 0.0f, 1.3f);
        d.Lin(op.feedback, 0.16f * k, 0.0f, 3.0f);
        Envelope(d, op.env, 0.55f * k);
    }
    // Applied after the loop and without a draw: the first operator's level cannot end below 0.35,
    // however far it was nudged down.
    p.fm.op[0].level = std::max(p.fm.op[0].level, 0.35f);
    // The list passes over 0, 5, 10 and 15, the diagonal of a four by four grid. A listed cell
    // costs one draw for the chance and a second only when it is moved.
    for (int cell : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14})
        if (d.Chance(0.45f))
            d.Lin(p.fm.matrix[cell], 0.28f * k, 0.0f, 12.0f);
}

void Additive(Draws& d, Patch& p, float k)
{
    d.Lin(p.add.slope, 0.22f * k, 0.12f, 4.2f);
    d.Lin(p.add.odd_even, 0.25f * k, -1.0f, 1.0f);
    d.Lin(p.add.stretch, 0.18f * k, -0.8f, 2.0f);
    d.Lin(p.add.shimmer, 0.18f * k, 0.0f, 1.0f);
    if (d.Chance(0.35f)) {
        const float u = d.Unit();
        // The step is a whole number of partials: k = 0.4 and u = 0.9 give 3.2, rounded to 3. With
        // k below 0.05 it rounds to 0, yet the draw is still spent.
        const int step = static_cast<int>(std::round((2.0f * u - 1.0f) * k * 10.0f));
        p.add.partials = static_cast<std::uint32_t>(std::clamp(static_cast<int>(p.add.partials) + step, 1, 48));
    }
}

void Modulation(Draws& d, Patch& p, float k)
{
    // Very weak mutations leave the routes alone and spend no draws here. Above that, three
    // separate chances follow, and each touches at most one route because its loop breaks at the
    // first match.
    if (k < 0.08f)
        return;
    if (d.Chance(0.12f + 0.28f * k)) {
        for (ModulationRoute& r : p.mod.route)
            if (r.enabled && !r.random_locked) {
                r.depth = std::clamp(r.depth + (2.0f * d.Unit() - 1.0f) * (0.18f * k), -1.0f, 1.0f);
                r.slew = std::clamp(r.slew + (2.0f * d.Unit() - 1.0f) * (0.08f * k), 0.0f, 1.0f);
                break;
            }
    }
    if (d.Chance(0.04f + 0.16f * k)) {
        // A new route goes into the first slot that is neither in use nor random-locked. If there
        // is none, only the chance draw has been spent.
        for (ModulationRoute& r : p.mod.route)
            if (!r.random_locked && !IsModulationRouteInUse(r)) {
                r.enabled = true;
                r.source = static_cast<ModSourceKind>(d.Pick(8));
                r.destination = kTargets[d.Pick(15)];
                // Sign and size are drawn in separate statements because C++ does not fix the
                // order of two calls within one product. With s = 0.1 and m = 0.5 the depth is
                // -(0.06 + 0.07) = -0.13.
                const float s = d.Unit();
                const float m = d.Unit();
                r.depth = (0.06f + 0.14f * m) * (s < 0.15f ? -1.0f : 1.0f);
                r.slew = 0.06f * d.Unit();
                break;
            }
    }
    if (d.Chance(0.025f + 0.1f * k)) {
        for (EngineRoute& r : p.route.engine)
            if (!r.enabled) {
                r.enabled = true;
                r.source = static_cast<EngineSignalSource>(d.Pick(3));
                r.target = EngineRouteTarget::Control;
                r.control = kTargets[d.Pick(15)];
                r.adapter = EngineRouteAdapter::EnvelopeFollower;
                r.amount = d.Uniform(0.06f, 0.2f);
                r.slew = d.Uniform(0.01f, 0.08f);
                // A route that is refused is switched off again, but its draws are spent and the
                // loop still ends here; no other slot is tried.
                if (!TypeEngineRoute(r, RouteAdapterCatalogue()).accepted)
                    r.enabled = false;
                break;
            }
    }
}

Patch ReplayMutatePatch(const Patch& source, std::uint64_t seed, float amount)
{
    const float a = std::clamp(amount, 0.0f, 1.0f);
    Draws d(seed);
    Patch p = source;
    EnsureReleaseStages(p);
    d.Exp(p.gain, 0.18f * a, 0.015f, 0.9f);
    Envelope(d, p.env, a);
    switch (p.architecture) {
    case Architecture::Subtractive: Subtractive(d, p, a); break;
    case Architecture::Fm: Fm(d, p, a); break;
    case Architecture::Additive: Additive(d, p, a); break;
    case Architecture::Hybrid:
        // The three sections run at 0.62 of the strength, which also lowers them against the
        // thresholds inside: the filter model can flip only when a is above about 0.565, since
        // 0.35 / 0.62 is 0.565.
        Subtractive(d, p, 0.62f * a);
        Fm(d, p, 0.62f * a);
        Additive(d, p, 0.62f * a);
        d.Lin(p.hybrid.subtractive, 0.24f * a, 0.0f, 1.4f);
        d.Lin(p.hybrid.fm, 0.24f * a, 0.0f, 1.4f);
        d.Lin(p.hybrid.additive, 0.24f * a, 0.0f, 1.4f);
        // Keeps the weights from all fading to almost nothing. The wavetable weight is not nudged
        // but counts in the sum, so a sound carried by it is not reset. The FM weight stays as
        // drawn.
        if (p.hybrid.subtractive + p.hybrid.fm + p.hybrid.additive + p.hybrid.wavetable < 0.1f) {
            p.hybrid.subtractive = 0.55f;
            p.hybrid.additive = 0.45f;
        }
        break;
    // The tests run five architecture values against four cases, so one of them lands here and
    // gets only the shared steps before and after the switch.
    default: break;
    }
    // Each layer takes 22 draws whether or not it can be heard, which keeps the stream aligned for
    // the steps that follow.
    for (int slot = 0; slot < 3; ++slot) {
        SourceLayer& s = p.mix.engine[slot];
        d.Lin(s.level, 0.08f * a, 0.0f, 2.0f);
        d.Lin(s.drive, 0.05f * a, 0.0f, 1.0f);
        d.Lin(s.tone, 0.05f * a, -1.0f, 1.0f);
        Envelope(d, s.amp_env, 0.35f * a);
        Envelope(d, s.filter_env, 0.3f * a);
        d.Exp(s.filter_cutoff, 0.16f * a, 20.0f, 24000.0f);
        d.Lin(s.filter_resonance, 0.06f * a, 0.0f, 0.8f);
        d.Lin(s.filter_amount, 0.08f * a, -1.0f, 1.0f);
        d.Lin(s.delay_send, 0.06f * a, 0.0f, 1.0f);
        d.Lin(s.reverb_send, 0.06f * a, 0.0f, 1.0f);
    }
    d.Lin(p.fx.saturation, 0.08f * a, 0.0f, 0.35f);
    d.Lin(p.fx.tone, 0.06f * a, -1.0f, 1.0f);
    // An audible delay skips the chance draw. With a mix of 0, a = 0.9 spends one draw on a 2.5
    // percent chance, while a = 0.4 spends none. The reverb below works the same way with its own
    // limits.
    if (p.fx.delay_mix > 0.0001f || (a > 0.45f && d.Chance(0.025f))) {
        d.Lin(p.fx.delay_mix, 0.06f * a, 0.0f, 0.35f);
        d.Exp(p.fx.delay_time, 0.05f * a, 0.02f, 2.0f);
        d.Lin(p.fx.delay_feedback, 0.05f * a, 0.0f, 0.78f);
    }
    if (p.fx.reverb_mix > 0.0001f || (a > 0.5f && d.Chance(0.02f))) {
        d.Lin(p.fx.reverb_mix, 0.08f * a, 0.0f, 0.35f);
        d.Exp(p.fx.reverb_decay, 0.08f * a, 0.2f, 12.0f);
        d.Lin(p.fx.reverb_damping, 0.08f * a, 0.0f, 1.0f);
    }
    Modulation(d, p, a);
    SanitizePatch(p);
    // Locked sections come back from the source last, so neither the nudges nor the sanitising can
    // leave a mark on them. The draws above do not look at these locks, so locking a section does
    // not shift the stream.
    CopyLockedSections(source, p);
    return p;
}

Patch ReplayMutateSound(const Patch& current, std::uint64_t seed, float amount)
{
    Patch p = current;
    EnsureReleaseStages(p);
    // Leaves before any draw, with the release stages as the only possible difference from the
    // input.
    if (!std::isfinite(amount) || amount <= 0.0f)
        return p;
    const float a = std::clamp(amount, 0.01f, 1.0f);
    Draws d(seed);
    struct Candidate {
        int kind; // 0 control, 1 modulation route, 2 engine route
        int index;
    };
    // The order of filling is part of the algorithm: controls by id, then modulation routes, then
    // engine routes. A candidate is drawn by its position, so another order would nudge other
    // things from the same seed.
    std::vector<Candidate> list;
    const MutationScope scope = MutationScope::For(current, p);
    for (int id = 0; id < kControlCount; ++id)
        if (scope.IsMutableControl(static_cast<ControlId>(id)))
            list.push_back({0, id});
    if (!current.lock.motion) {
        for (int r = 0; r < kModulationRouteCount; ++r) {
            const ModulationRoute& route = p.mod.route[r];
            if (route.enabled && !route.random_locked && !IsControlLocked(p, route.destination))
                list.push_back({1, r});
        }
        for (int r = 0; r < kEngineRouteCount; ++r) {
            const EngineRoute& route = p.route.engine[r];
            if (route.enabled && route.target == EngineRouteTarget::Control && !IsControlLocked(p, route.control))
                list.push_back({2, r});
        }
    }
    // 3, 4 or 5 changes, drawn before the first candidate and spent even when the list is empty.
    const auto count = static_cast<int>(d.Pick(3) + 3);
    int changes = 0;
    while (!list.empty() && changes < count) {
        const auto i = static_cast<std::size_t>(d.Pick(list.size()));
        const Candidate c = list[i];
        // The last entry fills the gap, so removing B from A, B, C, D leaves A, D, C. Nothing is
        // picked twice, and the changed order decides what the next draw hits.
        list[i] = list.back();
        list.pop_back();
        const float direction = d.Unit() < 0.5f ? 1.0f : -1.0f;
        if (c.kind == 0) {
            const auto id = static_cast<ControlId>(c.index);
            const float v = GetControlValue(p, id);
            const float n = ValueToNormalized(id, v);
            // At a = 0.22 and a draw of 0.5 the step is 0.012 * 0.72 = 0.00864 of the normalised
            // range; at full strength it is at most 0.027.
            const float delta = (0.006f + 0.012f * d.Unit()) * (a + 0.5f) * direction;
            float t = n + delta;
            // A step past either end is taken the other way: 0.998 + 0.00864 is over 1, so the
            // result is 0.98936. Clamping alone would leave a control at its end unmoved.
            if (t < 0.0f || t > 1.0f)
                t = n - delta;
            const float w = NormalizedToValue(id, std::clamp(t, 0.0f, 1.0f));
            // Only a value that really differs is counted, so a nudge without effect lets the loop
            // go on to another candidate.
            if (!(w == v)) {
                SetControlValue(p, id, w);
                ++changes;
            }
            continue;
        }
        float& x = c.kind == 1 ? p.mod.route[c.index].depth : p.route.engine[c.index].amount;
        const float bound = c.kind == 1 ? 1.0f : 2.0f;
        // Route amounts are clamped and not turned back. A depth of 1 nudged upwards stays at 1,
        // is not counted, and its candidate is used up.
        const float moved = std::clamp(x + (0.003f + 0.009f * d.Unit()) * direction * (a + 0.5f), -bound, bound);
        if (moved != x)
            ++changes;
        x = moved;
    }
    CopyLockedSections(current, p);
    return p;
}

// Sounds of every architecture with some routes and locks, so that each branch draws.
std::unique_ptr<Patch> Sound(std::uint64_t seed, int architecture)
{
    auto p = std::make_unique<Patch>(RandomizePatch(seed, static_cast<Architecture>(architecture)));
    // The traits follow from the seed, so a failure can be repeated from the printed values. Seed
    // 7 gives a delay mix of 0.2 and locks control 9; seed 10 gives a silent delay and
    // random-locks route 1.
    p->fx.delay_mix = seed % 2 == 0 ? 0.0f : 0.2f;
    p->fx.reverb_mix = seed % 3 == 0 ? 0.0f : 0.15f;
    p->lock.control[9] = seed % 2 == 1;
    p->lock.shape[0] = seed % 3 == 1;
    p->mod.route[1].random_locked = seed % 4 == 2;
    return p;
}

} // namespace

TEST(MutatePatch, ReplaysItsWrittenAlgorithm)
{
    // The strengths fall on different sides of the thresholds: 0.05 stops Modulation early, 0.4
    // lies between 0.35 and 0.42, 0.9 passes them all in a sound that is not hybrid, and 3.0 must
    // act as 1.0.
    for (const std::uint64_t seed : {0ULL, 3ULL, 42ULL, 0x0123456789ABCDEFULL})
        for (int arch = 0; arch < 5; ++arch)
            for (const float amount : {0.05f, 0.4f, 0.9f, 3.0f}) {
                const auto source = Sound(seed + 7, arch);
                const auto made = std::make_unique<Patch>(MutatePatch(*source, seed, amount));
                const auto replayed = std::make_unique<Patch>(ReplayMutatePatch(*source, seed, amount));
                EXPECT_TRUE(FieldImage(*made) == FieldImage(*replayed))
                    << "seed " << seed << " architecture " << arch << " amount " << amount;
                // Two functions that both returned the source untouched would agree above, so the
                // result must also differ from the source.
                EXPECT_FALSE(FieldImage(*made) == FieldImage(*source)) << "nothing was mutated";
            }
}

TEST(MutateSound, ReplaysItsWrittenAlgorithm)
{
    for (const std::uint64_t seed : {0ULL, 5ULL, 42ULL, 0x0123456789ABCDEFULL})
        for (int arch = 0; arch < 5; ++arch)
            for (const float amount : {0.22f, 0.8f, -1.0f}) {
                const auto current = Sound(seed + 11, arch);
                // Only seed 42 runs with the motion lock, so the other seeds keep the route
                // candidates in the list.
                current->lock.motion = seed == 42;
                const auto made = std::make_unique<Patch>(MutateSound(*current, seed, amount));
                const auto replayed = std::make_unique<Patch>(ReplayMutateSound(*current, seed, amount));
                EXPECT_TRUE(FieldImage(*made) == FieldImage(*replayed))
                    << "seed " << seed << " architecture " << arch << " amount " << amount;
                // The strength of -1 takes the early return, where an unchanged sound is a valid
                // result.
                if (amount > 0.0f) {
                    EXPECT_FALSE(FieldImage(*made) == FieldImage(*current)) << "nothing was mutated";
                }
            }
}
