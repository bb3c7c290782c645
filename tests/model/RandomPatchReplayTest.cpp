// RandomizePatch replayed from its written algorithm: the generator, the order of the draws and
// their spans, step by step, for a few seeds and every architecture. The pinned hashes of the
// random sounds are hashes of what the code makes; this replay checks once that the code makes
// the sound the algorithm describes.
#include "VariationTestSupport.h"

#include "model/EngineRouteTyping.h"
#include "model/RandomPatch.h"
#include "model/SanitizePatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;

namespace {

// xorshift64* with the draws of the sound model's random sounds.
struct Draws {
    // Must not be zero, since a zero state never leaves zero; Replay replaces a zero seed before
    // it gets here. A nonzero state stays nonzero.
    std::uint64_t state;

    std::uint64_t Step()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state;
    }
    // Reads the current state without advancing it, so two calls in a row give the same number.
    std::uint64_t Out() const { return state * 0x2545F4914F6CDD1DULL; }
    float Unit()
    {
        Step();
        return static_cast<float>(Out() >> 40) / 16777216.0f;
    }
    // n must be at least 1, as the remainder by zero is undefined.
    std::uint64_t Pick(std::uint64_t n)
    {
        Step();
        return Out() % n;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Spreads the draw evenly over the logarithm, so both limits must be positive. Halfway between
    // 900 and 20000 it gives about 4243, the geometric mean, where Uniform would give 10450.
    float LogUniform(float lo, float hi)
    {
        const float a = std::log10(lo);
        return std::pow(10.0f, a + (std::log10(hi) - a) * Unit());
    }
    // The comparison is strict and Unit stays below 1, so 0 never succeeds and 1 always does. A
    // draw is spent either way.
    bool Chance(float p) { return Unit() < p; }
    // p is the chance of a negative sign, not of a positive one.
    float Sign(float p) { return Unit() < p ? -1.0f : 1.0f; }
};

constexpr float kOperatorRatios[10] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
constexpr std::uint32_t kUnisonVoices[4] = {2, 3, 5, 7};
// The index comes straight from a draw, so the order of the entries is part of the algorithm:
// sorting or inserting one would change the sounds. The length must match the 15 passed to Pick.
constexpr ControlId kTargets[15] = {9, 10, 11, 25, 26, 34, 59, 60, 61, 62, 138, 139, 146, 149, 142};
constexpr EngineRouteAdapter kAdapters[3] = {EngineRouteAdapter::EnvelopeFollower, EngineRouteAdapter::Rectify,
                                             EngineRouteAdapter::SampleHold};

// Spends seven draws, in the order of the assignments. The times are drawn as powers of ten, so
// attack runs from about 0.0005 to 0.71 with short values as likely, decade for decade, as long
// ones.
void Envelope(Draws& d, EnvelopeParams& e)
{
    e.attack = std::pow(10.0f, d.Uniform(-3.3f, -0.15f));
    e.decay = std::pow(10.0f, d.Uniform(-2.3f, 0.25f));
    e.sustain = d.Uniform(0.12f, 1.0f);
    e.release = std::pow(10.0f, d.Uniform(-2.2f, 0.45f));
    e.attack_curve = d.Uniform(-0.9f, 0.25f);
    e.decay_curve = d.Uniform(-0.9f, 0.15f);
    e.release_curve = d.Uniform(-0.9f, 0.15f);
}

// Makes the last draws of a sound: two LFO rates, one to three modulation routes, then one or two
// engine routes. How many draws it spends depends on their outcomes.
void Modulation(Draws& d, Patch& p)
{
    p.mod.lfo[0].rate = d.LogUniform(0.07f, 9.0f);
    p.mod.lfo[1].rate = d.LogUniform(0.03f, 4.0f);
    const auto routes = static_cast<int>(d.Pick(3) + 1);
    for (int r = 0; r < routes; ++r) {
        ModulationRoute& route = p.mod.route[r];
        route.enabled = true;
        route.source = static_cast<ModSourceKind>(d.Pick(8));
        route.destination = kTargets[d.Pick(15)];
        // The sign is drawn in its own statement because C++ does not fix which operand of a
        // multiplication is evaluated first. Written as one expression, sign and size could swap
        // draws.
        const float sign = d.Sign(0.18f);
        // The upper limit depends on the source, so the source must already be chosen: 0.52 for an
        // envelope, 0.34 for the others.
        route.depth = sign * d.Uniform(0.08f, route.source == ModSourceKind::Envelope ? 0.52f : 0.34f);
        route.bias = 0.0f;
        // The amount is drawn only when the chance succeeds, so a failed chance spends one draw
        // and a successful one spends two. The same pattern recurs wherever a Uniform sits behind
        // a Chance.
        route.slew = d.Chance(0.45f) ? d.Uniform(0.006f, 0.12f) : 0.0f;
        route.curve = d.Chance(0.18f) ? ModCurve::SquareRoot : ModCurve::Linear;
    }
    const int engineRoutes = static_cast<int>(d.Step() & 1) + 1;
    for (int r = 0; r < engineRoutes; ++r) {
        EngineRoute& route = p.route.engine[r];
        route.enabled = true;
        route.source = static_cast<EngineSignalSource>(d.Pick(3));
        if (d.Chance(0.68f)) {
            route.target = EngineRouteTarget::Control;
            route.control = kTargets[d.Pick(15)];
            route.adapter = kAdapters[d.Pick(3)];
            const float sign = d.Sign(0.2f);
            route.amount = sign * d.Uniform(0.08f, 0.38f);
            route.slew = route.adapter == EngineRouteAdapter::SampleHold ? d.Uniform(0.0f, 0.03f)
                                                                         : d.Uniform(0.006f, 0.08f);
        } else {
            // t must be drawn before the amount even though it is used only to choose the target:
            // below 0.64 the route goes to the filter bus, otherwise to the master.
            const float t = d.Unit();
            route.adapter = EngineRouteAdapter::Direct;
            route.target = t < 0.64f ? EngineRouteTarget::FilterBus : EngineRouteTarget::MasterAudio;
            route.amount = d.Uniform(0.08f, 0.32f);
            route.slew = 0.0f;
        }
        // A route that fails the type check keeps its fields and is only switched off. Its draws
        // are already spent, so the next route starts at the same place in the stream either way.
        if (!TypeEngineRoute(route, RouteAdapterCatalogue()).accepted)
            route.enabled = false;
    }
}

Patch Replay(std::uint64_t seed, Architecture architecture)
{
    Draws d{seed == 0 ? 0xD1B54A32D192ED03ULL : seed};
    Patch p;
    p.architecture = architecture;
    p.quality = Quality::Factor2;
    p.fundamental_hz = d.Uniform(48.0f, 880.0f);
    p.gain = d.Uniform(0.1f, 0.34f);
    Envelope(d, p.env);
    for (int slot = 0; slot < 3; ++slot) {
        SourceLayer& layer = p.mix.engine[slot];
        // Each of the three layers gets the amplitude envelope drawn above. The copy must come
        // before p.env is overwritten with the gate below.
        layer.amp_env = p.env;
        Envelope(d, layer.filter_env);
        // Envelope has already drawn a sustain for the filter. That value is discarded, but its
        // draw still counts.
        layer.filter_env.sustain = d.Uniform(0.0f, 0.65f);
        layer.filter_cutoff = d.LogUniform(900.0f, 20000.0f);
        layer.filter_resonance = d.Uniform(0.0f, 0.38f);
        layer.filter_amount = d.Uniform(-0.25f, 0.72f);
        // Delay send is drawn before reverb send; exchanging the two lines would exchange their
        // values.
        layer.delay_send = d.Uniform(0.45f, 1.0f);
        layer.filter_enabled = true;
        layer.reverb_send = d.Uniform(0.45f, 1.0f);
    }
    p.release_stages = {false, {true, true, true, true, false}, true};
    // From here on the shared envelope is a gate with full sustain and near-zero times, while the
    // drawn shape lives on in the layers.
    p.env = {0.0001f, 0.0001f, 1.0f, 0.0001f, 0.0f, 0.0f, 0.0f};

    p.osc.sine = d.Uniform(0.0f, 0.7f);
    p.osc.saw = d.Uniform(0.0f, 1.0f);
    p.osc.square = d.Uniform(0.0f, 0.75f);
    p.osc.triangle = d.Uniform(0.0f, 0.7f);
    p.osc.noise = d.Uniform(0.0f, 0.3f);
    p.osc.pulse_width = d.Uniform(0.12f, 0.88f);
    p.osc.drift_cents = d.Uniform(0.0f, 3.0f);

    p.filter.model = d.Chance(0.34f) ? FilterModel::Ladder : FilterModel::Multimode;
    p.filter.cutoff = d.LogUniform(220.0f, 16000.0f);
    p.filter.resonance = d.Uniform(0.0f, 0.62f);
    p.filter.drive = d.Uniform(0.0f, 0.45f);
    p.filter.keytrack = d.Uniform(0.0f, 0.75f);
    p.filter.env = d.Uniform(-0.5f, 0.85f);

    for (int op = 0; op < 4; ++op) {
        FmOperator& o = p.fm.op[op];
        o.ratio = kOperatorRatios[d.Pick(10)];
        // Operator 1 has a fixed level, so it skips both the detune chance and the level draw that
        // the other three make. Its ratio is still drawn above and then reset to 1 after the loop.
        if (op == 0) {
            o.level = 1.0f;
        } else {
            if (d.Chance(0.18f))
                o.ratio *= d.Uniform(0.985f, 1.035f);
            o.level = d.Uniform(0.25f, 0.95f);
        }
        o.feedback = d.Chance(0.22f) ? d.Uniform(0.05f, 0.75f) : 0.0f;
        Envelope(d, o.env);
    }
    p.fm.op[0].ratio = p.fm.op[0].level = 1.0f;
    for (float& cell : p.fm.matrix)
        cell = 0.0f;
    // Cell 4 * (target - 1) + (source - 1) carries source -> target.
    const auto cell = [&p](int source, int target) -> float& { return p.fm.matrix[4 * (target - 1) + (source - 1)]; };
    // Uses the low two bits of the raw state. The multiplier in Out is 1 modulo 4, so Pick(4)
    // would give the same number.
    const std::uint64_t algorithm = d.Step() & 3;
    // a and b are drawn before the branch for all four algorithms. The first three spend one more
    // draw inside their case; the last one does not.
    const float a = d.Unit();
    const float b = d.Unit();
    switch (algorithm) {
    case 0:
        // cell(2, 1) is index 1, cell(3, 2) is 6 and cell(4, 3) is 11. With a = 0.5 the first
        // amount is 0.6 + 3.9 * 0.5 = 2.55.
        cell(2, 1) = 0.6f + (4.5f - 0.6f) * a;
        cell(3, 2) = 0.3f + (3.2f - 0.3f) * b;
        cell(4, 3) = d.Uniform(0.15f, 2.0f);
        break;
    case 1:
        cell(2, 1) = 0.4f + (3.8f - 0.4f) * a;
        cell(3, 1) = 2.4f * b;
        cell(4, 1) = d.Uniform(0.0f, 1.5f);
        break;
    case 2:
        cell(2, 1) = 0.35f + (2.8f - 0.35f) * a;
        cell(3, 1) = 0.25f + (2.8f - 0.25f) * b;
        cell(4, 3) = d.Uniform(0.2f, 2.2f);
        break;
    default:
        cell(2, 1) = 0.5f + 5.0f * a;
        // Replaces the feedback drawn for operator 2 in the loop above, and the next lines do the
        // same to the levels of operators 3 and 4, so this block has to follow that loop.
        p.fm.op[1].feedback = 0.9f * b;
        p.fm.op[2].level = 0.0f;
        p.fm.op[3].level = 0.0f;
        break;
    }

    p.add.slope = d.Uniform(0.45f, 2.8f);
    p.add.odd_even = d.Uniform(-0.95f, 0.95f);
    // The conversion cuts off the fraction: a draw of 0.5 gives 23.45 and so 23 partials.
    p.add.partials = static_cast<std::uint32_t>(d.Uniform(4.0f, 42.9f));
    p.add.stretch = d.Uniform(-0.4f, 1.0f);
    p.add.shimmer = d.Uniform(0.0f, 0.8f);

    p.hybrid.subtractive = d.Uniform(0.28f, 1.0f);
    p.hybrid.fm = d.Uniform(0.08f, 0.85f);
    p.hybrid.additive = d.Uniform(0.08f, 0.85f);

    // A second pass over the same layers. It cannot be merged with the first, because the
    // oscillator, filter, FM, additive and hybrid draws lie between them.
    for (int slot = 0; slot < 3; ++slot) {
        SourceLayer& layer = p.mix.engine[slot];
        layer.enabled = true;
        layer.level = d.Uniform(0.72f, 1.14f);
        layer.drive = d.Chance(0.28f) ? d.Uniform(0.02f, 0.22f) : 0.0f;
        layer.tone = d.Chance(0.35f) ? d.Uniform(-0.28f, 0.32f) : 0.0f;
        layer.filter_enabled = true;
    }

    // The architecture test short-circuits, so the other architectures do not spend the chance
    // draw at all, and their effects and modulation use earlier numbers of the stream.
    if ((architecture == Architecture::Subtractive || architecture == Architecture::Hybrid) && d.Chance(0.38f)) {
        p.unison.voices = kUnisonVoices[d.Step() & 3];
        p.unison.detune = d.Uniform(2.0f, 21.0f);
        p.unison.width = d.Uniform(0.35f, 1.0f);
        p.unison.phase = d.Uniform(0.1f, 1.0f);
    }

    p.fx.saturation = d.Chance(0.42f) ? d.Uniform(0.0f, 0.22f) : 0.0f;
    p.fx.tone = d.Chance(0.34f) ? d.Uniform(-0.24f, 0.3f) : 0.0f;
    p.fx.chorus_mix = d.Chance(0.24f) ? d.Uniform(0.03f, 0.2f) : 0.0f;
    p.fx.delay_mix = d.Chance(0.22f) ? d.Uniform(0.04f, 0.2f) : 0.0f;
    // Time and feedback are drawn even when the delay mix came out as zero; the reverb decay and
    // damping below behave the same way.
    p.fx.delay_time = d.LogUniform(0.06f, 0.72f);
    p.fx.delay_feedback = d.Uniform(0.16f, 0.48f);
    p.fx.reverb_mix = d.Chance(0.28f) ? d.Uniform(0.04f, 0.24f) : 0.0f;
    p.fx.reverb_decay = d.Uniform(1.0f, 5.5f);
    p.fx.reverb_damping = d.Uniform(0.25f, 0.75f);

    Modulation(d, p);
    // Runs once on the finished patch, after the last draw, so a value it adjusts cannot influence
    // a later choice.
    SanitizePatch(p);
    return p;
}

} // namespace

TEST(RandomizePatch, ReplaysItsWrittenAlgorithm)
{
    // Seed 0 exercises the replacement seed and the last one a state with all bits set.
    for (const std::uint64_t seed : {0ULL, 1ULL, 42ULL, 0x0123456789ABCDEFULL, 0xFFFFFFFFFFFFFFFFULL})
        for (int arch = 0; arch < 5; ++arch) {
            const auto architecture = static_cast<Architecture>(arch);
            const auto made = std::make_unique<Patch>(RandomizePatch(seed, architecture));
            const auto replayed = std::make_unique<Patch>(Replay(seed, architecture));
            // The images are compared bit for bit, so the replay has to match the rounding of the
            // formulas as well as the order of the draws.
            EXPECT_TRUE(FieldImage(*made) == FieldImage(*replayed)) << "seed " << seed << " architecture " << arch;
        }
}
