/*
 * Runs a voice's control tick: it writes modulated control values into the voice's own patch copy,
 * then refreshes the gains, envelopes and tables derived from them. The unmodulated working patch
 * supplies the base values. Modulation routes run first, typed engine routes second and rhythm
 * offsets last, each able to build on or replace what came before. What needs refreshing is kept
 * as a bit mask, recomputed only when the adopted patch or the rhythm layout changes, so the masks
 * must cover every control a route can write.
 */
#include "engine/voice/Voice.h"

#include "engine/ModulationShapes.h"
#include "engine/synth/LfoShare.h"
#include "engine/synth/MasterBusControls.h"
#include "engine/synth/RouteEvaluation.h"
#include "engine/voice/AudioSources.h"
#include "model/ControlAccess.h"
#include "model/ControlMapping.h"
#include "model/SlotControls.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrune::dsp {

namespace {

// Both ends of the range are included.
bool AnyTouched(const bool* touched, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (touched[id])
            return true;
    return false;
}

// First and last control id of each operator's envelope, both inclusive.
constexpr int kOperatorEnvelopeControls[kFmOperatorCount][2] = {{21, 24}, {28, 31}, {35, 38}, {42, 45}};

// The derived values a control tick refreshes, one bit each.
constexpr std::uint32_t kVelocityGain = 1u << 0;
constexpr std::uint32_t kKeytrack = 1u << 1;
constexpr std::uint32_t kAmpEnvelope = 1u << 2;
constexpr std::uint32_t kPartialTable = 1u << 3;
constexpr std::uint32_t kUnisonSpread = 1u << 4;
// Slot 4 takes bit 9, right below operator 0 at bit 10, so a sixth slot would collide unless the
// operator bits move up.
constexpr int kSlotEnvelopeBit = 5;     // five bits, one per source slot
constexpr int kOperatorEnvelopeBit = 10; // four bits, one per operator

// Turns touched controls into refresh bits. Touching control 15 falls in 14 to 17 and sets
// kAmpEnvelope; touching 30 falls in operator 1's range and sets bit 11. The ids are written out
// here, so they have to follow any renumbering of the controls.
std::uint32_t RefreshFor(const bool* touched)
{
    std::uint32_t refresh = 0;
    if (touched[1])
        refresh |= kVelocityGain;
    if (touched[12])
        refresh |= kKeytrack;
    for (int s = 0; s < kSourceSlotCount; ++s) {
        // The slot's shape controls call for new envelope parameters; the spare slot has none.
        if (ControlsOfSlot(s).shape != kNoControl
            && AnyTouched(touched, ShapeControlOfSlot(s, 0), ShapeControlOfSlot(s, kShapeControlCount - 1)))
            refresh |= 1u << (kSlotEnvelopeBit + s);
    }
    if (AnyTouched(touched, 14, 17))
        refresh |= kAmpEnvelope;
    for (int op = 0; op < kFmOperatorCount; ++op) {
        if (AnyTouched(touched, kOperatorEnvelopeControls[op][0], kOperatorEnvelopeControls[op][1]))
            refresh |= 1u << (kOperatorEnvelopeBit + op);
    }
    if (AnyTouched(touched, 58, 62))
        refresh |= kPartialTable;
    if (AnyTouched(touched, 137, 140))
        refresh |= kUnisonSpread;
    return refresh;
}

} // namespace

// Performs one control tick. It returns early when neither the patch nor the rhythm lanes give
// this voice control work, leaving patch_ and the derived values as they are.
void Voice::UpdateModulation(const VoiceRenderContext& context, float amplitudeLevel)
{
    const RhythmModulation& rhythm = context.rhythm;
    if (!hasControlWork_ && !rhythm.touches_voices)
        return;
    const Patch& working = context.working;
    // What the routes touch is read only to plan the refresh and under rhythm routes.
    const bool planned = refreshGeneration_ == patchGeneration_;
    const bool rhythmic = rhythm.voice_destination_count > 0;
    // Left uninitialised when the plan is current and no rhythm destination exists; each use
    // further down is guarded by the same conditions.
    bool touched[kControlCount];
    if (!planned || rhythmic)
        std::fill(std::begin(touched), std::end(touched), false);

    // Modulation routes onto the voice's own controls.
    // The sent values are read only by programs that read other routes' outputs, and collected
    // below for those alone.
    RouteTickInputs in{ExpressionInputs::SentLeftUnset{}};
    ExpressionInputs& values = in.values;
    values.env = amplitudeLevel;
    const LfoParams& lfo1 = working.mod.lfo[0];
    const LfoParams& lfo2 = working.mod.lfo[1];
    // A tick spans 16 counts, so a counter of 48 is tick 3. Ticks take the share's slots in
    // rotation.
    const std::uint32_t tick = controlCounter_ >> 4;
    RouteShare::Slot* const shared =
        context.route_share != nullptr ? &context.route_share->slots[tick % RouteShare::kSlots] : nullptr;
    // Bit 0 of lfoUse stands for the first LFO and bit 1 for the second; a waveform the plan does
    // not use is not evaluated.
    if ((plan_.lfoUse & 1) != 0)
        values.lfo1 = SharedLfoShapeValue(shared, 0, lfo1.shape, lfoPhases_[0]) * std::clamp(lfo1.depth, 0.0f, 1.0f);
    if ((plan_.lfoUse & 2) != 0)
        values.lfo2 = SharedLfoShapeValue(shared, 1, lfo2.shape, lfoPhases_[1]) * std::clamp(lfo2.depth, 0.0f, 1.0f);
    values.velocity = velocity_;
    values.key = static_cast<float>(note_) / 127.0f;
    values.pressure = pressure_;
    values.timbre = timbre_;
    values.bpm = static_cast<float>(beatsPerSecond_ * 60.0);
    if (routePlan_.readsSent)
        CollectRouteOutputs(working, plan_.routeOutputs, context.global_route_outputs, values.sent);
    in.controllers = context.controllers;
    in.random = &random_;
    in.nowSeconds = seconds_;
    in.nowBeats = beats_;
    in.engineSide = false;
    const RouteTickState state{&routePlan_, plan_.slewStates, plan_.slewCoefficients, plan_.routeOutputs,
                               routeTriggers_, context.route_share, patchGeneration_, tick};
    RunModulationRoutes(working, patch_, state, in, !planned || rhythmic ? touched : nullptr);

    // Typed control routes act on the unmodulated value; what they touch is not reset below.
    if (layered_)
        ApplyEngineControlRoutes(working, patch_);
    // What the routes and typed routes touch follows from the adopted patch alone, and so do the
    // derived values to refresh; the rhythm routes add theirs, fixed while their lists stay.
    if (!planned || rhythmic) {
        // Typed routes are marked from the patch's list, and the bound on route.control keeps the
        // index inside the array.
        for (const EngineRoute& route : working.route.engine) {
            if (route.enabled && route.target == EngineRouteTarget::Control && route.control < kControlCount)
                touched[route.control] = true;
        }
    }
    // Has to follow both the modulation routes and the loop above, as only then is touched
    // complete. The mask then stays valid until the patch generation changes.
    if (!planned) {
        refreshMask_ = RefreshFor(touched);
        refreshGeneration_ = patchGeneration_;
    }
    std::uint32_t refresh = refreshMask_;

    // Rhythm-lane routes land on top of whatever the routes of this tick wrote.
    for (std::uint64_t i = 0; i < rhythm.voice_destination_count; ++i) {
        const ControlId d = rhythm.voice_destinations[i];
        const ControlMapping& mapping = MappingOf(d);
        writtenChunks_.MarkField(mapping.fieldOffset);
        // A control that no route wrote this tick still holds last tick's rhythm result, so it
        // goes back to the working value first; otherwise the offsets would pile up tick after
        // tick.
        if (!touched[d])
            WriteControl(patch_, d, ReadControl(working, d));
        // The offset is added on the normalized scale, while the scale factor multiplies the
        // mapped value. For a linear control from 0 to 10 at 5, an offset of 0.2 gives 0.7, that
        // is 7, and a scale of 0.5 makes it 3.5.
        const float n = std::clamp(MappedToNormalized(mapping, ReadControl(patch_, d)) + rhythm.offsets[d], 0.0f, 1.0f);
        const float v = std::clamp(NormalizedToMapped(mapping, n) * rhythm.scales[d], mapping.min, mapping.max);
        WriteControl(patch_, d, v);
    }
    if (rhythmic) {
        // The destination list is scanned again only when its layout value differs from the one
        // the mask was built for.
        if (rhythmRefreshLayout_ != rhythm.layout) {
            bool destinations[kControlCount] = {};
            for (std::uint64_t i = 0; i < rhythm.voice_destination_count; ++i)
                destinations[rhythm.voice_destinations[i]] = true;
            rhythmRefreshMask_ = RefreshFor(destinations);
            rhythmRefreshLayout_ = rhythm.layout;
        }
        // Joined into the local copy only, so refreshMask_ keeps describing the patch's routes
        // alone.
        refresh |= rhythmRefreshMask_;
    }

    // Runs on every tick that gets this far, after the last write to patch_, so it sees the final
    // values.
    UpdateClassicTuning(patch_);

    // Only the derived values whose controls changed are refreshed.
    if ((refresh & kVelocityGain) != 0)
        velocityGain_ = patch_.velocity_sensitivity * velocity_ + (1.0f - patch_.velocity_sensitivity);
    if ((refresh & kKeytrack) != 0) {
        // The logarithm is taken again only when the bits of the base frequency change;
        // keytrackKnown_ covers the first time, when there is nothing to compare with. 880 Hz is 1
        // octave above 440, so a keytrack of 0.5 gives 0.5; frequencies below 20 Hz count as 20.
        const auto frequency = std::bit_cast<std::uint32_t>(baseFrequency_);
        if (!keytrackKnown_ || frequency != keytrackFrequency_) {
            keytrackOctaves_ = std::log2(std::max(baseFrequency_, 20.0f) / 440.0f);
            keytrackFrequency_ = frequency;
            keytrackKnown_ = true;
        }
        keytrack_ = keytrackOctaves_ * patch_.filter.keytrack;
    }
    for (int s = 0; s < kSourceSlotCount; ++s) {
        if ((refresh & (1u << (kSlotEnvelopeBit + s))) != 0)
            SetSourceEnvelopeParams(patch_, s);
    }
    if ((refresh & kAmpEnvelope) != 0)
        ampEnvelope_.SetParams(patch_.env);
    for (int op = 0; op < kFmOperatorCount; ++op) {
        if ((refresh & (1u << (kOperatorEnvelopeBit + op))) != 0)
            SetOperatorEnvelopeParams(patch_, op);
    }
    // The rebuilt partial table keeps this note's shimmer variation.
    if ((refresh & kPartialTable) != 0)
        UpdatePartialTable(patch_, true);
    if ((refresh & kUnisonSpread) != 0)
        SetUnison(patch_, false);
}

// Applies the planned typed routes in order. Each one picks a signal, shapes it with its adapter,
// smooths it and adds it to the target on the normalized scale, so several routes onto one control
// add up, with a clamp after each.
void Voice::ApplyEngineControlRoutes(const Patch& working, Patch& copy)
{
    bool touched[kControlCount] = {};
    float pitch = 0.0f;
    // Converts the frequency to a note number and divides by 127: 440 Hz is note 69, about 0.543.
    // It is skipped when the plan has no pitch route.
    if (plan_.pitchRoute)
        pitch = std::clamp((std::log2(std::max(frequency_, 1.0f) / 440.0f) * 12.0f + 69.0f) / 127.0f, 0.0f, 1.0f);

    for (std::uint64_t r = 0; r < plan_.engineRouteCount; ++r) {
        // r walks the plan, while k is the route's place in the patch; the mappings, adapters,
        // slew states and held samples are all indexed by k.
        const std::uint64_t k = plan_.engineRoutes[r];
        // The plan lists only enabled control routes onto live controls of the working patch.
        const EngineRoute& route = working.route.engine[k];
        const ControlId c = route.control;
        const ControlMapping& mapping = *plan_.engineRouteMappings[k];
        // A mapping with a byte offset is reached directly as a float in the patch; a negative
        // offset means going through ReadControl and WriteControl instead.
        float* field = mapping.fieldOffset >= 0
                           ? reinterpret_cast<float*>(reinterpret_cast<char*>(&copy) + mapping.fieldOffset)
                           : nullptr;
        // The first route onto a control starts from the working value, which discards what the
        // modulation routes wrote there; later ones build on the result.
        if (!touched[c]) {
            if (field != nullptr)
                *field = ReadControl(working, c);
            else
                WriteControl(copy, c, ReadControl(working, c));
            touched[c] = true;
        }

        // Audio sources have separate waveform and follower values; for the others the two are
        // equal, so the follower adapter passes them through. Timbre is moved from -1..1 to 0..1,
        // and an unlisted source gives 0.
        float raw = 0.0f;
        float level = 0.0f;
        const bool audio = IsAudioSource(route.source);
        if (audio) {
            raw = sourceMono_[AudioSourceIndex(route.source)];
            level = sourceFollowers_[AudioSourceIndex(route.source)];
        } else {
            switch (route.source) {
            case EngineSignalSource::AmpEnvelope: raw = level = amplitudeLevel_; break;
            case EngineSignalSource::NotePitch: raw = level = pitch; break;
            case EngineSignalSource::Velocity: raw = level = velocity_; break;
            case EngineSignalSource::Pressure: raw = level = pressure_; break;
            case EngineSignalSource::Timbre: raw = level = timbre_ * 0.5f + 0.5f; break;
            default: break;
            }
        }

        float signal = raw;
        switch (plan_.engineRouteAdapters[k]) {
        case EngineRouteAdapter::EnvelopeFollower: signal = level; break;
        case EngineRouteAdapter::Rectify: signal = std::fabs(raw); break;
        case EngineRouteAdapter::SampleHold:
            // A new value is taken while the counter is within 0 to 15 of each 128 and held for
            // the other seven ticks.
            if (controlCounter_ % 128 < 16) // every eighth control tick
                plan_.sampleHold[k] = raw;
            signal = plan_.sampleHold[k];
            break;
        default: break;
        }

        // Moves part of the way to the signal each tick: from 0.2 towards 1.0 with a coefficient
        // of 0.25 gives 0.4. The state is stored even without slew, so slew switched on later
        // starts from the current signal.
        if (route.slew > 0.00001f)
            signal = plan_.engineRouteSlewStates[k] +
                     (signal - plan_.engineRouteSlewStates[k]) * plan_.engineRouteCoefficients[k];
        plan_.engineRouteSlewStates[k] = signal;

        const float before = field != nullptr ? *field : ReadControl(copy, c);
        // From a normalized 0.5, a bias of 0.1 and a signal of 0.5 with amount 0.4 give 0.8; the
        // clamp keeps the sum within the control's range.
        const float n = std::clamp(MappedToNormalized(mapping, before) + route.bias + signal * route.amount, 0.0f, 1.0f);
        if (field != nullptr)
            *field = NormalizedToMapped(mapping, n);
        else
            WriteControl(copy, c, NormalizedToMapped(mapping, n));
    }
}

} // namespace kestrune::dsp
