/*
 * Varies a whole patch at random, with a strength from 0 to 1. MutatePatch copies the sound,
 * nudges its gain and envelope, runs the mutators for its architecture, then varies layers,
 * effects and routes. The shared steps are NudgeLinear and NudgeExponential, which move a value by
 * a share of its range and clamp it, so a value outside that range is pulled in even at strength
 * 0. The draws come from one generator, so adding, removing or moving one changes what later ones
 * produce for the same seed. Sanitising and then restoring locked sections come last.
 */
#include "model/Mutation.h"

#include "model/Clamp.h"
#include "model/EngineRouteTyping.h"
#include "model/EnvelopeRules.h"
#include "model/LockedSections.h"
#include "model/ModulationRouteUse.h"
#include "model/SanitizePatch.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune::dsp {
namespace {

// The twelve matrix cells off the diagonal, in index order.
constexpr int kOffDiagonalCells[12] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14};

void MutateStrip(PatchRandom& random, SourceLayer& layer, float a)
{
    // With a at 1 the level moves by at most 0.08 * 2 = 0.16, since its range spans 2, while the
    // drive, with a span of 1, moves by at most 0.05.
    layer.level = NudgeLinear(random, layer.level, 0.08f * a, 0.0f, 2.0f);
    layer.drive = NudgeLinear(random, layer.drive, 0.05f * a, 0.0f, 1.0f);
    layer.tone = NudgeLinear(random, layer.tone, 0.05f * a, -1.0f, 1.0f);
    MutateEnvelope(random, layer.amp_env, 0.35f * a);
    MutateEnvelope(random, layer.filter_env, 0.3f * a);
    layer.filter_cutoff = NudgeExponential(random, layer.filter_cutoff, 0.16f * a, 20.0f, 24000.0f);
    layer.filter_resonance = NudgeLinear(random, layer.filter_resonance, 0.06f * a, 0.0f, 0.8f);
    layer.filter_amount = NudgeLinear(random, layer.filter_amount, 0.08f * a, -1.0f, 1.0f);
    layer.delay_send = NudgeLinear(random, layer.delay_send, 0.06f * a, 0.0f, 1.0f);
    layer.reverb_send = NudgeLinear(random, layer.reverb_send, 0.06f * a, 0.0f, 1.0f);
}

void MutateHybridWeights(PatchRandom& random, Patch& p, float a)
{
    // The wavetable weight is not nudged but counts in the sum below, so a sound carried by it
    // does not have its mix replaced.
    HybridWeights& w = p.hybrid;
    w.subtractive = NudgeLinear(random, w.subtractive, 0.24f * a, 0.0f, 1.4f);
    w.fm = NudgeLinear(random, w.fm, 0.24f * a, 0.0f, 1.4f);
    w.additive = NudgeLinear(random, w.additive, 0.24f * a, 0.0f, 1.4f);
    // A hybrid sound that would fall silent gets an audible mix back.
    if (w.subtractive + w.fm + w.additive + w.wavetable < 0.1f) {
        // Weights of 0.02, 0.03, 0.01 and 0 sum to 0.06 and become 0.55, 0.03, 0.45 and 0: FM and
        // wavetable keep what they had.
        w.subtractive = 0.55f;
        w.additive = 0.45f;
    }
}

// A delay or reverb that is off stays off but for a small chance at high strength.
void MutateEffects(PatchRandom& random, Patch& p, float a)
{
    EffectsParams& fx = p.fx;
    fx.saturation = NudgeLinear(random, fx.saturation, 0.08f * a, 0.0f, 0.35f);
    fx.tone = NudgeLinear(random, fx.tone, 0.06f * a, -1.0f, 1.0f);
    // The chance is drawn just when the delay is off and the strength is above 0.45, so both
    // conditions affect which draws the later steps receive.
    if (fx.delay_mix > 0.0001f || (a > 0.45f && random.Chance(0.025f))) {
        fx.delay_mix = NudgeLinear(random, fx.delay_mix, 0.06f * a, 0.0f, 0.35f);
        fx.delay_time = NudgeExponential(random, fx.delay_time, 0.05f * a, 0.02f, 2.0f);
        fx.delay_feedback = NudgeLinear(random, fx.delay_feedback, 0.05f * a, 0.0f, 0.78f);
    }
    if (fx.reverb_mix > 0.0001f || (a > 0.5f && random.Chance(0.02f))) {
        fx.reverb_mix = NudgeLinear(random, fx.reverb_mix, 0.08f * a, 0.0f, 0.35f);
        fx.reverb_decay = NudgeExponential(random, fx.reverb_decay, 0.08f * a, 0.2f, 12.0f);
        fx.reverb_damping = NudgeLinear(random, fx.reverb_damping, 0.08f * a, 0.0f, 1.0f);
    }
}

// -1..1 from one draw.
float Bipolar(PatchRandom& random) { return 2.0f * random.Unit() - 1.0f; }

} // namespace

float NudgeLinear(PatchRandom& random, float value, float k, float lo, float hi)
{
    const float span = hi - lo;
    // From 0.5 in 0..1 with k at 0.1, a draw of 0.75 becomes 0.5 in Bipolar, which gives a step of
    // 0.05 and a result of 0.55.
    return Limit(value + (Bipolar(random) * span) * k, lo, hi);
}

float NudgeExponential(PatchRandom& random, float value, float k, float lo, float hi)
{
    // Clamped before the logarithm as well as after the step, since 0 has no finite logarithm; lo
    // must therefore be above 0.
    const float v = Limit(value, lo, hi);
    const float logSpan = std::log(hi) - std::log(lo);
    // The step multiplies instead of adding. For 20..24000 the log span is about 7.09, so with k
    // at 0.16 a cutoff of 1000 Hz lands between about 322 and 3109 Hz.
    const float t = std::exp(std::log(v) + (logSpan * Bipolar(random)) * k);
    return Limit(t, lo, hi);
}

void MutateEnvelope(PatchRandom& random, EnvelopeParams& env, float k)
{
    env.attack = NudgeExponential(random, env.attack, 0.3f * k, 0.0003f, 4.0f);
    env.decay = NudgeExponential(random, env.decay, 0.25f * k, 0.001f, 6.0f);
    env.sustain = NudgeLinear(random, env.sustain, 0.28f * k, 0.0f, 1.0f);
    env.release = NudgeExponential(random, env.release, 0.28f * k, 0.001f, 8.0f);
    env.attack_curve = NudgeLinear(random, env.attack_curve, 0.2f * k, -1.0f, 1.0f);
    env.decay_curve = NudgeLinear(random, env.decay_curve, 0.18f * k, -1.0f, 1.0f);
    env.release_curve = NudgeLinear(random, env.release_curve, 0.18f * k, -1.0f, 1.0f);
}

void MutateSubtractive(PatchRandom& random, Patch& p, float k)
{
    p.osc.sine = NudgeLinear(random, p.osc.sine, 0.45f * k, 0.0f, 1.0f);
    p.osc.saw = NudgeLinear(random, p.osc.saw, 0.45f * k, 0.0f, 1.0f);
    p.osc.square = NudgeLinear(random, p.osc.square, 0.42f * k, 0.0f, 1.0f);
    p.osc.triangle = NudgeLinear(random, p.osc.triangle, 0.42f * k, 0.0f, 1.0f);
    p.osc.noise = NudgeLinear(random, p.osc.noise, 0.28f * k, 0.0f, 0.8f);
    p.osc.pulse_width = NudgeLinear(random, p.osc.pulse_width, 0.2f * k, 0.05f, 0.95f);
    p.filter.cutoff = NudgeExponential(random, p.filter.cutoff, 0.32f * k, 30.0f, 21000.0f);
    p.filter.resonance = NudgeLinear(random, p.filter.resonance, 0.3f * k, 0.0f, 0.98f);
    p.filter.drive = NudgeLinear(random, p.filter.drive, 0.22f * k, 0.0f, 1.0f);
    p.filter.env = NudgeLinear(random, p.filter.env, 0.2f * k, -1.0f, 1.0f);
    p.unison.detune = NudgeLinear(random, p.unison.detune, 0.15f * k, 0.0f, 50.0f);
    p.unison.width = NudgeLinear(random, p.unison.width, 0.14f * k, 0.0f, 1.0f);
    // For a hybrid sound k is 0.62 times the strength, so the model can flip from a strength of
    // about 0.57 and the voice count can change from about 0.68.
    if (k > 0.35f && random.Chance(0.08f * k))
        p.filter.model = p.filter.model == FilterModel::Multimode ? FilterModel::Ladder : FilterModel::Multimode;
    if (k > 0.42f && random.Chance(0.06f * k)) {
        const std::int64_t step = random.Unit() < 0.5f ? 1 : -1;
        // Signed and wider than the field, so that a step down from 0 gives -1 and is clamped to 1
        // instead of wrapping to a huge count.
        const std::int64_t voices = static_cast<std::int64_t>(p.unison.voices) + step;
        p.unison.voices = static_cast<std::uint32_t>(voices < 1 ? 1 : voices > 8 ? 8 : voices);
    }
}

void MutateFm(PatchRandom& random, Patch& p, float k)
{
    for (FmOperator& op : p.fm.op) {
        op.ratio = NudgeExponential(random, op.ratio, 0.18f * k, 0.125f, 16.0f);
        op.level = NudgeLinear(random, op.level, 0.22f * k, 0.0f, 1.3f);
        op.feedback = NudgeLinear(random, op.feedback, 0.16f * k, 0.0f, 3.0f);
        MutateEnvelope(random, op.env, 0.55f * k);
    }
    // The negated test also catches a level that is not a number.
    if (!(p.fm.op[0].level >= 0.35f)) // the carrier stays audible
        p.fm.op[0].level = 0.35f;
    for (int cell : kOffDiagonalCells)
        if (random.Chance(0.45f))
            p.fm.matrix[cell] = NudgeLinear(random, p.fm.matrix[cell], 0.28f * k, 0.0f, 12.0f);
}

void MutateAdditive(PatchRandom& random, Patch& p, float k)
{
    p.add.slope = NudgeLinear(random, p.add.slope, 0.22f * k, 0.12f, 4.2f);
    p.add.odd_even = NudgeLinear(random, p.add.odd_even, 0.25f * k, -1.0f, 1.0f);
    p.add.stretch = NudgeLinear(random, p.add.stretch, 0.18f * k, -0.8f, 2.0f);
    p.add.shimmer = NudgeLinear(random, p.add.shimmer, 0.18f * k, 0.0f, 1.0f);
    if (random.Chance(0.35f)) {
        // With k at 0.5 and 0.5 from Bipolar this is 2.5, rounded to 3 partials; at full strength
        // the change is at most 10 either way.
        const float change = std::round(Bipolar(random) * k * 10.0f);
        const std::int64_t partials = static_cast<std::int64_t>(p.add.partials) + static_cast<std::int64_t>(change);
        p.add.partials = static_cast<std::uint32_t>(partials < 1 ? 1 : partials > 48 ? 48 : partials);
    }
}

void MutateModulation(PatchRandom& random, Patch& p, float k)
{
    if (k < 0.08f)
        return;
    if (random.Chance(0.12f + 0.28f * k)) {
        for (ModulationRoute& route : p.mod.route) {
            if (!route.enabled || route.random_locked)
                continue;
            route.depth = Limit(route.depth + Bipolar(random) * (0.18f * k), -1.0f, 1.0f);
            route.slew = Limit(route.slew + Bipolar(random) * (0.08f * k), 0.0f, 1.0f);
            // Stops at the first route that qualifies, so later routes are not varied while an
            // earlier one is enabled and not random-locked.
            break;
        }
    }
    if (random.Chance(0.04f + 0.16f * k)) {
        for (ModulationRoute& route : p.mod.route) {
            if (route.random_locked || IsModulationRouteInUse(route))
                continue;
            route.enabled = true;
            route.source = static_cast<ModSourceKind>(random.Pick(8));
            route.destination = RandomModulationTargets[random.Pick(kRandomModulationTargetCount)];
            // Two named draws fix the order, because C++ leaves open which operand of a
            // multiplication is evaluated first. The first draw decides the sign, negative about
            // 15 times in 100, and the second the size, from 0.06 to 0.20.
            const float s = random.Unit();
            const float m = random.Unit();
            route.depth = (0.06f + 0.14f * m) * (s < 0.15f ? -1.0f : 1.0f);
            route.slew = 0.06f * random.Unit();
            break;
        }
    }
    if (random.Chance(0.025f + 0.1f * k)) {
        for (EngineRoute& route : p.route.engine) {
            if (route.enabled)
                continue;
            route.enabled = true;
            route.source = static_cast<EngineSignalSource>(random.Pick(3));
            route.target = EngineRouteTarget::Control;
            route.control = RandomModulationTargets[random.Pick(kRandomModulationTargetCount)];
            route.adapter = EngineRouteAdapter::EnvelopeFollower;
            route.amount = random.Uniform(0.06f, 0.2f);
            route.slew = random.Uniform(0.01f, 0.08f);
            // A refused route is switched off again, but the fields written above are not put
            // back.
            if (!TypeEngineRoute(route, RouteAdapterCatalogue()).accepted)
                route.enabled = false;
            break;
        }
    }
}

Patch MutatePatch(const Patch& source, std::uint64_t seed, float amount)
{
    const float a = std::isnan(amount) ? 0.0f : Limit(amount, 0.0f, 1.0f);
    PatchRandom random(seed);
    Patch p = source;
    EnsureReleaseStages(p);
    p.gain = NudgeExponential(random, p.gain, 0.18f * a, 0.015f, 0.9f);
    MutateEnvelope(random, p.env, a);
    switch (p.architecture) {
    case Architecture::Subtractive: MutateSubtractive(random, p, a); break;
    case Architecture::Fm: MutateFm(random, p, a); break;
    case Architecture::Additive: MutateAdditive(random, p, a); break;
    case Architecture::Hybrid:
        MutateSubtractive(random, p, 0.62f * a);
        MutateFm(random, p, 0.62f * a);
        MutateAdditive(random, p, 0.62f * a);
        MutateHybridWeights(random, p, a);
        break;
    default: break; // the retired architecture and damaged bytes change nothing here
    }
    // These three layers are varied whatever the architecture is; the wavetable layer is not
    // nudged here.
    for (int s : {kSlotSubtractive, kSlotFm, kSlotAdditive})
        MutateStrip(random, p.mix.engine[s], a);
    MutateEffects(random, p, a);
    MutateModulation(random, p, a);
    // Locked sections are nudged like the others and restored from the source afterwards, so a
    // section lock does not alter the draws. Restoring after sanitising means that the restored
    // sections are not sanitised again.
    SanitizePatch(p);
    CopyLockedSections(source, p);
    return p;
}

} // namespace kestrune::dsp
