/*
 * Reports the engine's present state without changing it: the notes that sound, how long releases
 * can last, and a snapshot of control values and modulation inputs for display. Each call works
 * its answer out afresh from the voices and patches. The snapshot centres on the newest active
 * voice and falls back to the working patch when there is none.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/ModulationShapes.h"
#include "engine/synth/MasterBusControls.h"
#include "model/ControlAccess.h"
#include "model/EnvelopeRules.h"

#include <algorithm>

namespace kestrune::dsp {

namespace {

// The release assumed for a source slot without a release stage of its own, and the least
// LongestRelease returns when it searches slot by slot.
constexpr float kGateRelease = 0.004f;

// How a source slot's hybrid weight reads from the patch; slot 3 has none.
float HybridWeight(const Patch& patch, int slot)
{
    switch (slot) {
    case kSlotSubtractive: return patch.hybrid.subtractive;
    case kSlotFm: return patch.hybrid.fm;
    case kSlotAdditive: return patch.hybrid.additive;
    case kSlotWavetable: return patch.hybrid.wavetable;
    default: return 0.0f;
    }
}

// The typed-route source that carries a slot's audio.
EngineSignalSource SlotSignal(int slot)
{
    // The cast relies on the other slots having the same numbers as their signal sources;
    // renumbering either side breaks it.
    return slot == kSlotWavetable ? EngineSignalSource::WavetableAudio : static_cast<EngineSignalSource>(slot);
}

} // namespace

SoundingNotes SynthEngine::GetSoundingNotes() const KESTRUNE_NONBLOCKING
{
    SoundingNotes notes;
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = voices_[v];
        // Note 69 sets bit 5 of word 1. Voices sharing a note set the same bit, and released
        // voices count until they go inactive.
        if (voice.IsActive() && voice.Note() < 128)
            notes.words[voice.Note() / 64] |= std::uint64_t{1} << (voice.Note() % 64);
    }
    return notes;
}

std::uint64_t SynthEngine::CountReleasingVoices() const KESTRUNE_NONBLOCKING
{
    std::uint64_t count = 0;
    for (int v = 0; v < kVoiceCount; ++v)
        count += voices_[v].IsActive() && voices_[v].IsReleased() ? 1 : 0;
    return count;
}

float SynthEngine::LongestRelease() const KESTRUNE_NONBLOCKING
{
    const Patch& p = patches_->working;
    const ReleaseStages stages = DefaultReleaseStages(p);
    // With this stage set, the patch envelope's release alone is the answer and the slots are not
    // looked at.
    if (stages.env)
        return p.env.release;
    float longest = kGateRelease;
    for (int s = 0; s < kSourceSlotCount; ++s) {
        const SourceLayer& layer = p.mix.engine[s];
        // Written as a negated comparison so that a NaN level is skipped too.
        if (!layer.enabled || !(layer.level > 0.0f))
            continue;
        // Hybrid hears each weighted slot except the spare; any other architecture hears only the
        // slot with its own number.
        const bool audible = p.architecture == Architecture::Hybrid
                                 ? s != kSlotSpare && HybridWeight(p, s) > 0.0001f
                                 : static_cast<int>(p.architecture) == s;
        // A send counts only if its effect is switched on and has some mix.
        const bool sends = (layer.reverb_send_enabled && layer.reverb_send > 0.0f && p.fx.reverb_enabled &&
                            p.fx.reverb_mix > 0.0f) ||
                           (layer.delay_send_enabled && layer.delay_send > 0.0f && p.fx.delay_enabled &&
                            p.fx.delay_mix > 0.0f);
        bool routed = false;
        // A slot outside the mix can still matter through an enabled route that takes its signal:
        // one with a non-zero amount to a target other than a control, or any such route while the
        // slot feeds a running send.
        for (const EngineRoute& route : p.route.engine) {
            if (route.enabled && route.source == SlotSignal(s) &&
                (sends || (route.target != EngineRouteTarget::Control && route.amount != 0.0f)))
                routed = true;
        }
        if (audible || routed)
            longest = std::max(longest, stages.source[s] ? layer.amp_env.release : kGateRelease);
    }
    return longest;
}

// Takes the largest Age() among active voices, the lower index on a tie, and null when none is
// active.
const Voice* SynthEngine::NewestVoice() const
{
    const Voice* newest = nullptr;
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = voices_[v];
        if (voice.IsActive() && (newest == nullptr || voice.Age() > newest->Age()))
            newest = &voice;
    }
    return newest;
}

void ClearVisualSnapshot(VisualSnapshot& snapshot) { snapshot = VisualSnapshot{}; }

VisualSnapshot& SynthEngine::CaptureVisualSnapshot(VisualSnapshot& out) const KESTRUNE_NONBLOCKING
{
    // Much of the snapshot is filled only under conditions, so a reused one must first lose its
    // old values.
    ClearVisualSnapshot(out);
    const Patch& working = patches_->working;
    const Voice* newest = NewestVoice();
    out.has_voice = newest != nullptr;
    out.tempo = PlayingTempo();
    std::copy(std::begin(controllers_), std::end(controllers_), out.controllers);

    // Matches the patch FinishOutput hands to the effects, so live values follow what is heard.
    const Patch& masterBus = rhythmRoutes_.Modulation().destination_count > 0 ? patches_->rhythm : patches_->global;
    const Patch& perVoice = newest != nullptr ? newest->PatchCopy() : working;
    for (int id = 0; id < kControlCount; ++id) {
        const auto c = static_cast<ControlId>(id);
        out.patch_values[id] = GetControlValue(working, c);
        out.live_values[id] = GetControlValue(IsMasterBusControl(c) ? masterBus : perVoice, c);
    }

    if (newest != nullptr) {
        out.note = newest->Note();
        // Sixteen samples at the voice's oversampled rate, in seconds. At 96000 Hz that is about
        // 0.00017 s, taken off each elapsed time below; the clamp keeps a trigger that has just
        // started from going negative.
        const double tick = 16.0 / newest->OversampledRate();
        const RouteTrigger* triggers = newest->RouteTriggers();
        for (int k = 0; k < kModulationRouteCount; ++k) {
            const RouteTrigger& t = triggers[k];
            if (!t.valid)
                continue;
            out.route_triggers[k] = {t.base_value, std::max(0.0, newest->Seconds() - t.seconds - tick),
                                     std::max(0.0, newest->Beats() - t.beats - tick * newest->BeatsPerSecond()),
                                     t.program_hash, true};
        }
        ExpressionInputs& in = out.voice_inputs;
        in.seconds = newest->Seconds();
        in.beats = newest->Beats();
        in.env = newest->AmplitudeLevel();
        // The phase comes from the voice, but shape and depth come from the working patch.
        in.lfo1 = LfoShapeValue(working.mod.lfo[0].shape, newest->LfoPhase(0)) * working.mod.lfo[0].depth;
        in.lfo2 = LfoShapeValue(working.mod.lfo[1].shape, newest->LfoPhase(1)) * working.mod.lfo[1].depth;
        in.velocity = newest->Velocity();
        in.key = static_cast<float>(newest->Note()) / 127.0f;
        in.pressure = newest->Pressure();
        in.timbre = newest->Timbre();
    }

    // Stays 0 for a route that is disabled, has no destination, or needs a voice when none is
    // active.
    float sent[kModulationRouteCount] = {};
    for (int k = 0; k < kModulationRouteCount; ++k) {
        const ModulationRoute& route = working.mod.route[k];
        if (!route.enabled || route.destination == kNoControl)
            continue;
        if (IsMasterBusControl(route.destination))
            sent[k] = global_.route_outputs[k];
        else if (newest != nullptr)
            sent[k] = newest->RouteOutputs()[k];
    }
    std::copy(std::begin(sent), std::end(sent), out.voice_inputs.sent);
    // Replaces the whole struct, so the sent values have to be copied in afterwards.
    out.global_inputs = global_.inputs;
    std::copy(std::begin(sent), std::end(sent), out.global_inputs.sent);

    // Runs last, so a valid engine trigger replaces the voice's entry for the same route. It also
    // runs with no voice active.
    for (int k = 0; k < kModulationRouteCount; ++k) {
        const RouteTrigger& t = global_.triggers[k];
        if (t.valid)
            out.route_triggers[k] = {t.base_value, std::max(0.0, global_.seconds - t.seconds),
                                     std::max(0.0, global_.beats - t.beats), t.program_hash, true};
    }
    return out;
}

} // namespace kestrune::dsp
