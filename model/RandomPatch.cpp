/*
 * Builds a complete random sound from a seed and an architecture. One PatchRandom passes by
 * reference through the section functions, so the order of calls in RandomizePatch and the order
 * of draws inside each fix the result. Some draws happen only when a chance test passes, which
 * shifts the values that follow. RandomizeSound wraps this for an existing sound and, when that
 * sound uses the wavetable source, adds wavetable settings from a second generator.
 */
#include "model/RandomPatch.h"

#include "model/EngineRouteTyping.h"
#include "model/SanitizePatch.h"

#include <vector>

namespace kestrune::dsp {
namespace {

constexpr float kOperatorRatios[10] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
constexpr std::uint32_t kUnisonVoices[4] = {2, 3, 5, 7};
constexpr EngineRouteAdapter kRandomAdapters[3] = {
    EngineRouteAdapter::EnvelopeFollower, EngineRouteAdapter::Rectify, EngineRouteAdapter::SampleHold};
constexpr std::uint64_t kWavetableStream = 0x574156455441424CULL;

// fm.matrix cell in which operator `from` modulates operator `to` (both 1..4).
constexpr int Cell(int from, int to) { return 4 * (to - 1) + (from - 1); }

void RandomSourceFilters(PatchRandom& random, Patch& p)
{
    // The wavetable slot is left out here; RandomizeSound fills it from the subtractive slot when
    // it is needed.
    for (int s : {kSlotSubtractive, kSlotFm, kSlotAdditive}) {
        SourceLayer& layer = p.mix.engine[s];
        // Copies the shared envelope, so this has to run before RandomizePatch resets p.env to
        // neutral.
        layer.amp_env = p.env;
        RandomEnvelope(random, layer.filter_env);
        // Replaces the sustain just drawn with one from a lower range; the first draw still counts
        // in the sequence.
        layer.filter_env.sustain = random.Uniform(0.0f, 0.65f);
        // A log draw gives each octave equal weight: a draw of 0.5 lands near 4240, not at 10450.
        layer.filter_cutoff = random.LogUniform(900.0f, 20000.0f);
        layer.filter_resonance = random.Uniform(0.0f, 0.38f);
        layer.filter_amount = random.Uniform(-0.25f, 0.72f);
        layer.delay_send = random.Uniform(0.45f, 1.0f);
        layer.filter_enabled = true;
        layer.reverb_send = random.Uniform(0.45f, 1.0f);
    }
}

void RandomOscillatorsAndFilter(PatchRandom& random, Patch& p)
{
    p.osc.sine = random.Uniform(0.0f, 0.7f);
    p.osc.saw = random.Uniform(0.0f, 1.0f);
    p.osc.square = random.Uniform(0.0f, 0.75f);
    p.osc.triangle = random.Uniform(0.0f, 0.7f);
    p.osc.noise = random.Uniform(0.0f, 0.3f);
    p.osc.pulse_width = random.Uniform(0.12f, 0.88f);
    p.osc.drift_cents = random.Uniform(0.0f, 3.0f);

    p.filter.model = random.Chance(0.34f) ? FilterModel::Ladder : FilterModel::Multimode;
    p.filter.cutoff = random.LogUniform(220.0f, 16000.0f);
    p.filter.resonance = random.Uniform(0.0f, 0.62f);
    p.filter.drive = random.Uniform(0.0f, 0.45f);
    p.filter.keytrack = random.Uniform(0.0f, 0.75f);
    p.filter.env = random.Uniform(-0.5f, 0.85f);
}

void RandomFm(PatchRandom& random, Patch& p)
{
    for (int k = 0; k < kFmOperatorCount; ++k) {
        FmOperator& op = p.fm.op[k];
        op.ratio = kOperatorRatios[random.Pick(10)];
        if (k == 0) {
            op.level = 1.0f;
        } else {
            // A slight detune: ratio 2 lands between 1.97 and 2.07.
            if (random.Chance(0.18f))
                op.ratio *= random.Uniform(0.985f, 1.035f);
            op.level = random.Uniform(0.25f, 0.95f);
        }
        op.feedback = random.Chance(0.22f) ? random.Uniform(0.05f, 0.75f) : 0.0f;
        RandomEnvelope(random, op.env);
    }
    // Every algorithm below ends in operator 1, so its ratio and level are pinned. The ratio drawn
    // in the loop is dropped, but its draw still moves the generator on.
    p.fm.op[0].ratio = 1.0f;
    p.fm.op[0].level = 1.0f;
    // Clears the default cells, since each algorithm writes only the ones it uses.
    for (float& cell : p.fm.matrix)
        cell = 0.0f;

    // The algorithm comes from the low bits of the state itself.
    const std::uint64_t algorithm = random.Step() & 3;
    // Both are drawn ahead of the switch; the first three algorithms then draw once more and the
    // last does not.
    const float a = random.Unit();
    const float b = random.Unit();
    float* m = p.fm.matrix;
    switch (algorithm) {
    case 0: // chain 4 -> 3 -> 2 -> 1
        m[Cell(2, 1)] = 0.6f + 3.9f * a;
        m[Cell(3, 2)] = 0.3f + 2.9f * b;
        // Cell(4, 3) is 4 * 2 + 3 = 11: row 3, column 4.
        m[Cell(4, 3)] = random.Uniform(0.15f, 2.0f);
        break;
    case 1: // three modulators into 1
        m[Cell(2, 1)] = 0.4f + 3.4f * a;
        m[Cell(3, 1)] = 2.4f * b;
        m[Cell(4, 1)] = random.Uniform(0.0f, 1.5f);
        break;
    case 2: // two into 1, 4 into 3
        m[Cell(2, 1)] = 0.35f + 2.45f * a;
        m[Cell(3, 1)] = 0.25f + 2.55f * b;
        m[Cell(4, 3)] = random.Uniform(0.2f, 2.2f);
        break;
    default: // one pair
        m[Cell(2, 1)] = 0.5f + 5.0f * a;
        p.fm.op[1].feedback = 0.9f * b;
        // Operators 3 and 4 have no matrix cells in this layout, so their drawn levels are zeroed.
        p.fm.op[2].level = 0.0f;
        p.fm.op[3].level = 0.0f;
        break;
    }
}

void RandomAdditiveAndHybrid(PatchRandom& random, Patch& p)
{
    p.add.slope = random.Uniform(0.45f, 2.8f);
    p.add.odd_even = random.Uniform(-0.95f, 0.95f);
    // The cast drops the fraction, giving 4 to 42; an upper bound of 42.0 would leave 42 out,
    // because Unit() stays below 1.
    p.add.partials = static_cast<std::uint32_t>(random.Uniform(4.0f, 42.9f));
    p.add.stretch = random.Uniform(-0.4f, 1.0f);
    p.add.shimmer = random.Uniform(0.0f, 0.8f);

    p.hybrid.subtractive = random.Uniform(0.28f, 1.0f);
    p.hybrid.fm = random.Uniform(0.08f, 0.85f);
    p.hybrid.additive = random.Uniform(0.08f, 0.85f);
}

void RandomStrips(PatchRandom& random, Patch& p)
{
    for (int s : {kSlotSubtractive, kSlotFm, kSlotAdditive}) {
        SourceLayer& layer = p.mix.engine[s];
        layer.enabled = true;
        layer.level = random.Uniform(0.72f, 1.14f);
        layer.drive = random.Chance(0.28f) ? random.Uniform(0.02f, 0.22f) : 0.0f;
        layer.tone = random.Chance(0.35f) ? random.Uniform(-0.28f, 0.32f) : 0.0f;
        layer.filter_enabled = true;
    }
}

void RandomUnison(PatchRandom& random, Patch& p)
{
    // Other architectures leave before any draw, so one seed can give them different effects and
    // routes.
    if (p.architecture != Architecture::Subtractive && p.architecture != Architecture::Hybrid)
        return;
    if (!random.Chance(0.38f))
        return;
    p.unison.voices = kUnisonVoices[random.Step() & 3];
    p.unison.detune = random.Uniform(2.0f, 21.0f);
    p.unison.width = random.Uniform(0.35f, 1.0f);
    p.unison.phase = random.Uniform(0.1f, 1.0f);
}

void RandomEffects(PatchRandom& random, Patch& p)
{
    EffectsParams& fx = p.fx;
    fx.saturation = random.Chance(0.42f) ? random.Uniform(0.0f, 0.22f) : 0.0f;
    fx.tone = random.Chance(0.34f) ? random.Uniform(-0.24f, 0.3f) : 0.0f;
    fx.chorus_mix = random.Chance(0.24f) ? random.Uniform(0.03f, 0.2f) : 0.0f;
    fx.delay_mix = random.Chance(0.22f) ? random.Uniform(0.04f, 0.2f) : 0.0f;
    // Time and feedback are rolled even when the delay mix is 0, so they take their draws either
    // way.
    fx.delay_time = random.LogUniform(0.06f, 0.72f);
    fx.delay_feedback = random.Uniform(0.16f, 0.48f);
    fx.reverb_mix = random.Chance(0.28f) ? random.Uniform(0.04f, 0.24f) : 0.0f;
    fx.reverb_decay = random.Uniform(1.0f, 5.5f);
    fx.reverb_damping = random.Uniform(0.25f, 0.75f);
}

bool UsesWavetable(const Patch& p)
{
    // The hybrid weight counts only in the Hybrid architecture, whereas an enabled wavetable route
    // counts in any.
    if (p.architecture == Architecture::Hybrid && p.hybrid.wavetable > 0.0f)
        return true;
    for (const EngineRoute& route : p.route.engine)
        if (route.enabled && route.source == EngineSignalSource::WavetableAudio)
            return true;
    return false;
}

} // namespace

void RandomPatchModulation(PatchRandom& random, Patch& patch)
{
    patch.mod.lfo[0].rate = random.LogUniform(0.07f, 9.0f);
    patch.mod.lfo[1].rate = random.LogUniform(0.03f, 4.0f);

    const std::uint64_t routeCount = random.Pick(3) + 1;
    // Fills the first one to three slots and leaves the rest as the caller had them.
    for (std::uint64_t r = 0; r < routeCount; ++r) {
        ModulationRoute& route = patch.mod.route[r];
        route.enabled = true;
        route.source = static_cast<ModSourceKind>(random.Pick(8));
        route.destination = RandomModulationTargets[random.Pick(kRandomModulationTargetCount)];
        // Drawn in its own statement because C++ does not fix which operand of a product is
        // evaluated first, and both sides draw.
        const float sign = random.Sign(0.18f);
        const float most = route.source == ModSourceKind::Envelope ? 0.52f : 0.34f;
        route.depth = sign * random.Uniform(0.08f, most);
        route.bias = 0.0f;
        route.slew = random.Chance(0.45f) ? random.Uniform(0.006f, 0.12f) : 0.0f;
        route.curve = random.Chance(0.18f) ? ModCurve::SquareRoot : ModCurve::Linear;
    }

    // The number of engine routes comes from the low bit of the state itself.
    const std::uint64_t engineCount = (random.Step() & 1) + 1;
    const std::vector<RouteAdapterInfo> catalogue = RouteAdapterCatalogue();
    for (std::uint64_t r = 0; r < engineCount; ++r) {
        EngineRoute& route = patch.route.engine[r];
        route.enabled = true;
        // Gives 0..2, so a route rolled here never has wavetable audio as its source.
        route.source = static_cast<EngineSignalSource>(random.Pick(3));
        if (random.Chance(0.68f)) {
            route.target = EngineRouteTarget::Control;
            route.control = RandomModulationTargets[random.Pick(kRandomModulationTargetCount)];
            route.adapter = kRandomAdapters[random.Pick(3)];
            const float sign = random.Sign(0.2f);
            route.amount = sign * random.Uniform(0.08f, 0.38f);
            route.slew = route.adapter == EngineRouteAdapter::SampleHold ? random.Uniform(0.0f, 0.03f)
                                                                         : random.Uniform(0.006f, 0.08f);
        } else {
            const float t = random.Unit();
            route.adapter = EngineRouteAdapter::Direct;
            route.target = t < 0.64f ? EngineRouteTarget::FilterBus : EngineRouteTarget::MasterAudio;
            route.amount = random.Uniform(0.08f, 0.32f);
            route.slew = 0.0f;
        }
        // A rejected route is only switched off: its fields stay and no replacement is drawn, so
        // fewer than engineCount routes may be active.
        if (!TypeEngineRoute(route, catalogue).accepted)
            route.enabled = false;
    }
}

Patch RandomizePatch(std::uint64_t seed, Architecture architecture)
{
    PatchRandom random(seed);
    Patch p;
    p.architecture = architecture;
    p.quality = Quality::Factor2;
    p.fundamental_hz = random.Uniform(48.0f, 880.0f);
    p.gain = random.Uniform(0.1f, 0.34f);
    RandomEnvelope(random, p.env);
    RandomSourceFilters(random, p);

    p.release_stages.env = false;
    for (int s = 0; s < kSourceSlotCount; ++s)
        p.release_stages.source[s] = s != kSlotWavetable;
    // Without this flag readers would derive the stages from the envelopes and ignore the values
    // set above.
    p.release_stages.assigned = true;
    // The random shared envelope lives on only as the sources' amplitude envelopes.
    p.env = NeutralEnvelope();

    RandomOscillatorsAndFilter(random, p);
    RandomFm(random, p);
    RandomAdditiveAndHybrid(random, p);
    RandomStrips(random, p);
    RandomUnison(random, p);
    RandomEffects(random, p);
    RandomPatchModulation(random, p);
    SanitizePatch(p);
    return p;
}

Patch RandomizeSound(std::uint64_t seed, const Patch& current)
{
    Patch p = RandomizePatch(seed, current.architecture);
    if (!UsesWavetable(current))
        return p;

    // A separate generator keeps the rest of p as RandomizePatch made it for this seed. A seed
    // equal to the constant gives 0 here, which the constructor replaces.
    PatchRandom wavetable(seed ^ kWavetableStream);
    p.wavetable.table = static_cast<std::uint8_t>(wavetable.Pick(12));
    p.wavetable.position = wavetable.Unit();

    p.hybrid.wavetable = current.hybrid.wavetable;
    // Copied once the subtractive slot is finished, so both start with the same strip, filter and
    // envelopes.
    p.mix.engine[kSlotWavetable] = p.mix.engine[kSlotSubtractive];
    p.release_stages.source[kSlotWavetable] = p.release_stages.source[kSlotSubtractive];
    for (int r = 0; r < kEngineRouteCount; ++r) {
        const EngineRoute& route = current.route.engine[r];
        // The route returns to its old slot and may replace one just rolled there.
        if (route.enabled && route.source == EngineSignalSource::WavetableAudio)
            p.route.engine[r] = route;
    }
    return p;
}

} // namespace kestrune::dsp
