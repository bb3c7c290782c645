#include "engine/voice/Voice.h"

#include "engine/synth/MasterBusControls.h"
#include "engine/synth/RouteEvaluation.h"
#include "engine/voice/AudioSources.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <cmath>

namespace kestrune::dsp {

namespace {

// Per-tick smoothing of a route's value: the control tick runs once per 16 oversampled samples.
float TickSlewCoefficient(float slewSeconds, double oversampledRate)
{
    if (!(slewSeconds > 0.00001f))
        return 0.0f;
    const float rate = static_cast<float>(oversampledRate);
    return 1.0f - std::exp(-(16.0f / rate) / slewSeconds);
}

bool IsVoiceShapeRoute(const ModulationRoute& route)
{
    return route.enabled && route.source == ModSourceKind::Expression && route.expression.valid &&
           route.expression.returns_shape && !IsMasterBusControl(route.destination) &&
           FindControlDescriptor(route.destination) != nullptr;
}

// The chunks of a patch's sections, for what an adoption derives from each.
constexpr PatchChunkMask SectionChunks(std::initializer_list<std::pair<std::size_t, std::size_t>> sections)
{
    PatchChunkMask mask;
    for (const auto& [offset, size] : sections)
        mask.MarkRange(offset, size);
    return mask;
}
constexpr PatchChunkMask kRouteChunks =
    SectionChunks({{offsetof(Patch, mod), sizeof(Patch::mod)}, {offsetof(Patch, route), sizeof(Patch::route)}});
// The envelopes' own fields: the sections around them share chunks with others (the filter's
// with the operators'), whose changes set no envelope.
constexpr PatchChunkMask EnvelopeChunks()
{
    PatchChunkMask mask;
    mask.MarkRange(offsetof(Patch, env), sizeof(Patch::env));
    for (std::size_t op = 0; op < kFmOperatorCount; ++op)
        mask.MarkRange(offsetof(Patch, fm) + offsetof(FmSource, op) + op * sizeof(FmOperator) + offsetof(FmOperator, env),
                       sizeof(EnvelopeParams));
    for (std::size_t slot = 0; slot < kSourceSlotCount; ++slot) {
        const std::size_t layer = offsetof(Patch, mix) + offsetof(SourceMix, engine) + slot * sizeof(SourceLayer);
        mask.MarkRange(layer + offsetof(SourceLayer, amp_env), sizeof(EnvelopeParams));
        mask.MarkRange(layer + offsetof(SourceLayer, filter_env), sizeof(EnvelopeParams));
    }
    return mask;
}
constexpr PatchChunkMask kEnvelopeChunks = EnvelopeChunks();
constexpr PatchChunkMask kAdditiveChunks = SectionChunks({{offsetof(Patch, add), sizeof(Patch::add)}});

} // namespace

void Voice::AdoptPatch(const Patch& working, std::uint64_t generation, const PatchChangeHistory* history)
{
    if (generation == patchGeneration_)
        return;
    // The copy differs from the working patch it was taken from only where the routes wrote, so
    // those chunks and the ones the working patch changed since make it the new working patch.
    PatchChunkMask copy = writtenChunks_;
    if (history == nullptr || !history->ChangesBetween(patchGeneration_, generation, copy))
        copy.all = true;
    CopyPatchChunks(working, patch_, copy);
    patchGeneration_ = generation;
    // A part derived from sections the copy left alone (neither the working patch's changes nor
    // the routes' writes) would be derived the same again. A voice with routes writes, so its
    // routes' part, which also follows the rate, is derived at every adoption.
    if (copy.Meets(kRouteChunks) || copy.Meets(writtenChunks_))
        AdoptRoutes(working);
    if (copy.Meets(kEnvelopeChunks)) {
        ampEnvelope_.SetParams(working.env);
        for (int op = 0; op < kFmOperatorCount; ++op)
            SetOperatorEnvelopeParams(working, op);
        for (int s = 0; s < kSourceSlotCount; ++s)
            SetSourceEnvelopeParams(working, s);
    }
    UpdateClassicTuning(working);
    for (BlepOscillator& osc : osc1_)
        osc.SetPulseWidth(working.osc.pulse_width);
    unisonLaneKey_ = {};
    DeriveToneValues(working, true);
    if (copy.Meets(kAdditiveChunks))
        UpdatePartialTable(working, true);
}

void Voice::AdoptRoutes(const Patch& working)
{
    timeRunning_ = false;

    // Shape routes keep their captured start while their text and destination stay the same.
    for (int i = 0; i < kModulationRouteCount; ++i) {
        const ModulationRoute& route = working.mod.route[i];
        if (!route.enabled || IsMasterBusControl(route.destination))
            plan_.routeOutputs[i] = 0.0f;
        RouteTrigger& trigger = routeTriggers_[i];
        if (IsVoiceShapeRoute(route)) {
            const bool same = trigger.valid && trigger.program_hash == route.expression.text_hash &&
                              trigger.destination == route.destination;
            if (!same) {
                trigger.base_value = GetControlValue(working, route.destination);
                trigger.seconds = seconds_;
                trigger.beats = beats_;
                trigger.program_hash = route.expression.text_hash;
                trigger.destination = route.destination;
                trigger.valid = true;
                plan_.slewStates[i] = trigger.base_value;
            }
            timeRunning_ = true;
        } else {
            trigger.valid = false;
        }
    }

    layered_ = false;
    hasControlWork_ = false;
    for (const EngineRoute& route : working.route.engine) {
        layered_ = layered_ || route.enabled;
        hasControlWork_ = hasControlWork_ || (route.enabled && route.target == EngineRouteTarget::Control);
    }
    for (const ModulationRoute& route : working.mod.route)
        hasControlWork_ = hasControlWork_ || (route.enabled && !IsMasterBusControl(route.destination));

    plan_.routeCount = 0;
    plan_.lfoUse = 0;
    for (int i = 0; i < kModulationRouteCount; ++i) {
        const ModulationRoute& route = working.mod.route[i];
        if (!route.enabled || IsMasterBusControl(route.destination) || FindControlDescriptor(route.destination) == nullptr)
            continue;
        plan_.routes[plan_.routeCount++] = static_cast<std::uint64_t>(i);
        if (route.source == ModSourceKind::Lfo1 || route.source == ModSourceKind::Expression)
            plan_.lfoUse |= 1;
        if (route.source == ModSourceKind::Lfo2 || route.source == ModSourceKind::Expression)
            plan_.lfoUse |= 2;
        plan_.slewCoefficients[i] = TickSlewCoefficient(route.slew, oversampledRate_);
    }
    BuildRoutePlan(working, plan_.routes, plan_.routeCount, false, routePlan_);
    writtenChunks_ = PatchChunkMask{};
    for (std::uint32_t r = 0; r < routePlan_.count; ++r)
        writtenChunks_.MarkField(routePlan_.steps[r].fieldOffset);
    plan_.engineRouteCount = 0;
    plan_.pitchRoute = false;
    for (int k = 0; k < kEngineRouteCount; ++k) {
        const EngineRoute& route = working.route.engine[k];
        if (!route.enabled || route.target != EngineRouteTarget::Control || FindControlDescriptor(route.control) == nullptr)
            continue;
        plan_.engineRoutes[plan_.engineRouteCount++] = static_cast<std::uint64_t>(k);
        plan_.engineRouteMappings[k] = &MappingOf(route.control);
        EngineRouteAdapter adapter = route.adapter;
        if (adapter == EngineRouteAdapter::Auto)
            adapter = IsAudioSource(route.source) ? EngineRouteAdapter::EnvelopeFollower : EngineRouteAdapter::Direct;
        plan_.engineRouteAdapters[k] = adapter;
        plan_.pitchRoute = plan_.pitchRoute || route.source == EngineSignalSource::NotePitch;
        plan_.engineRouteCoefficients[k] = TickSlewCoefficient(route.slew, oversampledRate_);
        writtenChunks_.MarkField(plan_.engineRouteMappings[k]->fieldOffset);
    }
}

void Voice::SetSourceEnvelopeParams(const Patch& patch, int slot)
{
    layerAmpEnvelopes_[slot].SetParams(patch.mix.engine[slot].amp_env);
    layerFilterEnvelopes_[slot].SetParams(patch.mix.engine[slot].filter_env);
}

void Voice::SetOperatorEnvelopeParams(const Patch& patch, int op) { operatorEnvelopes_[op].SetParams(patch.fm.op[op].env); }

void Voice::DeriveToneValues(const Patch& patch, bool limitDetune)
{
    const OscMix& osc = patch.osc;
    const float s = osc.sine * osc.sine + osc.saw * osc.saw + osc.square * osc.square + osc.triangle * osc.triangle +
                    osc.noise * osc.noise;
    waveformNormaliser_ = s > 0.000001f ? 1.0f / std::sqrt(s) : 1.0f;
    velocityGain_ = patch.velocity_sensitivity * velocity_ + (1.0f - patch.velocity_sensitivity);
    keytrack_ = std::log2(std::max(baseFrequency_, 20.0f) / 440.0f) * patch.filter.keytrack;
    SetUnison(patch, limitDetune);
}

void Voice::SetUnison(const Patch& patch, bool limitDetune)
{
    const std::uint32_t count = std::clamp<std::uint32_t>(patch.unison.voices, 1, kUnisonMax);
    const float detune = limitDetune ? std::clamp(patch.unison.detune, 0.0f, 80.0f) : patch.unison.detune;
    const float width = std::clamp(patch.unison.width, 0.0f, 1.0f);
    // The detunes and spreads follow from these alone, so the same inputs set the same values. A
    // single voice sits at the centre, where the detune and width are multiplied by zero.
    const UnisonInputs inputs{count, std::bit_cast<std::uint32_t>(count > 1 ? detune : 0.0f * detune),
                              std::bit_cast<std::uint32_t>(count > 1 ? width : 0.0f * width), true};
    const UnisonInputs& last = unisonInputs_;
    if (last.valid && last.voices == inputs.voices && last.detune == inputs.detune && last.width == inputs.width)
        return;
    unisonInputs_ = inputs;
    unisonCount_ = count;
    unisonLaneKey_ = {}; // new detunes and spreads
    unisonLevel_ = 1.0f / std::sqrt(static_cast<float>(count));
    for (std::uint32_t l = 0; l < kUnisonMax; ++l) {
        if (l >= count) {
            unisonDetune_[l] = 1.0f;
            unisonSpread_[l] = 0.0f;
            continue;
        }
        const float p = count > 1 ? 2.0f * static_cast<float>(l) / static_cast<float>(count - 1) - 1.0f : 0.0f;
        const float c = std::copysign(std::pow(std::fabs(p), 1.18f), p);
        unisonDetune_[l] = std::exp2(c * detune / 1200.0f);
        unisonSpread_[l] = c * width;
    }
}

void Voice::UpdatePartialTable(const Patch& patch, bool seeded)
{
    PartialTable& t = partials_;
    const AdditiveSource& add = patch.add;
    const bool slopeChanged = !t.valid || add.slope != t.cachedSlope;
    const bool stretchChanged = !t.valid || add.stretch != t.cachedStretch;
    // A seeded table's variation follows from the shimmer and the note's age alone.
    const std::uint64_t ageSeed = age_ % 997;
    const bool variationChanged = seeded && (add.shimmer != t.cachedShimmer || ageSeed != t.cachedAgeSeed);
    const bool amplitudesDue = !t.valid || seeded != t.seeded || slopeChanged || add.odd_even != t.cachedOddEven ||
                               variationChanged;

    if (stretchChanged) {
        const double stretch = add.stretch;
        for (int i = 0; i < kPartialMax; ++i) {
            const double f = static_cast<double>(i);
            t.ratios[i] = (stretch * f * f * 0.0008 + 1.0) * static_cast<double>(i + 1);
        }
        partialBank_.InvalidateIncrements();
    }
    if (slopeChanged) {
        const double slope = std::max(static_cast<double>(add.slope), 0.05);
        for (int i = 0; i < kPartialMax; ++i)
            t.slopePowers[i] = std::pow(static_cast<double>(i + 1), slope);
    }
    if (amplitudesDue) {
        // The sines of the variation depend on the note's age only: drawn once per seed, so a
        // routed shimmer, slope or odd/even balance costs no sine per partial.
        if (seeded && (!t.variationSinesValid || ageSeed != t.variationSeed)) {
            for (int i = 0; i < kPartialMax; ++i)
                t.variationSines[i] = std::sin(static_cast<double>(ageSeed) + static_cast<double>(i + 1) * 12.9898);
            t.variationSeed = ageSeed;
            t.variationSinesValid = true;
        }
        const double oddEven = add.odd_even;
        // Without the variation, 1.0 * weight is the weight itself.
        t.weighVaried = seeded;
        t.weighShimmer = seeded ? static_cast<double>(add.shimmer) : 0.0;
        t.oddWeight = 1.0 + oddEven * 0.75;  // odd harmonics
        t.evenWeight = 1.0 - oddEven * 0.75; // even harmonics
        // The amplitudes and the running sums of |amplitude| follow on demand, as far as the
        // renderer needs them.
        t.weighedCount = 0;
        t.sums[0] = 0.0;
        t.sumCount = 1;
        t.normaliserValid = false;
    }
    t.cachedSlope = add.slope;
    t.cachedStretch = add.stretch;
    t.cachedOddEven = add.odd_even;
    t.cachedShimmer = add.shimmer;
    t.cachedAgeSeed = ageSeed;
    t.valid = true;
    t.seeded = seeded;
}

void Voice::UpdateClassicTuning(const Patch& patch)
{
    const ClassicSection& c = patch.classic;
    ClassicTuning& t = tuning_;
    if (!t.valid || c.osc1Tune != t.osc1Tune || c.osc1Fine != t.osc1Fine)
        t.osc1Ratio = std::exp2((c.osc1Fine * 0.01f + c.osc1Tune) / 12.0f);
    if (!t.valid || c.osc2Tune != t.osc2Tune || c.osc2Fine != t.osc2Fine)
        t.osc2Ratio = std::exp2((c.osc2Fine * 0.01f + c.osc2Tune) / 12.0f);
    t.osc1Tune = c.osc1Tune;
    t.osc1Fine = c.osc1Fine;
    t.osc2Tune = c.osc2Tune;
    t.osc2Fine = c.osc2Fine;
    t.valid = true;
}

} // namespace kestrune::dsp
