#include "engine/synth/SynthEngine.h"

#include "engine/synth/WorkingPatchChunks.h"
#include "engine/synth/MasterBusControls.h"
#include "engine/synth/RouteEvaluation.h"
#include "engine/voice/VoiceAllocator.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EnvelopeRules.h"
#include "model/RelativeMacros.h"
#include "model/TempoSync.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace kestrune::dsp {

void SynthEngine::SetPatch(const Patch& patch) KESTRUNE_NONBLOCKING
{
    PatchChunkMask sourceChanged;
    UpdatePatchChunks(patch, patches_->source, sourceChanged);
    DeriveWorkingPatch(sourceChanged);
}

void SynthEngine::DeriveWorkingPatch(const PatchChunkMask& sourceChanged)
{
    // The derivation is redone on the chunks it may write now or wrote last time, over the source
    // there; elsewhere the last derivation is the source still, unless the source changed there.
    const Patch& source = patches_->source;
    Patch& derived = patches_->derived;
    const PatchChunkMask writes = DerivationWrites(source);
    PatchChunkMask touched = sourceChanged;
    touched.Add(writes);
    touched.Add(patches_->derivedWrites);
    CopyPatchChunks(source, derived, touched);
    patches_->derivedWrites = writes;
    EnsureReleaseStages(derived);
    ApplyTempoSync(derived, PlayingTempo());
    ApplyRelativeMacros(derived);
    // Only the chunks that changed are written, and noted for the voices to copy the same.
    Patch& working = patches_->working;
    touched.Add(patches_->strayWorking);
    patches_->strayWorking = PatchChunkMask{};
    PatchChunkMask changed;
    UpdatePatchChunks(derived, working, touched, changed);

    voiceLimit_ = std::clamp<std::uint64_t>(working.performance.voice_limit, 1, kVoiceCount);
    const std::span<Voice> voices(voices_.get(), kVoiceCount);
    while (dsp::CountActiveVoices(voices) > voiceLimit_) {
        Voice* voice = ChooseVoiceToSteal(voices);
        if (voice == nullptr)
            break;
        voice->Kill();
    }

    const std::uint64_t previousGeneration = patchGeneration_;
    if (++patchGeneration_ == 0)
        patchGeneration_ = 1;
    patches_->changes.Record(previousGeneration, patchGeneration_, changed);
    outputGainTarget_ = working.gain;
    // The master-bus copies differ from the working patch only in the master-bus controls.
    PatchChunkMask masterBusCopy = patches_->masterBus;
    masterBusCopy.Add(changed);
    CopyPatchChunks(working, patches_->rhythm, masterBusCopy);
    CopyPatchChunks(working, patches_->global, masterBusCopy);
    RebuildGlobalModulation(false);
    RebuildRhythmRoutes();
}

void SynthEngine::SetHostTempo(float bpm) KESTRUNE_NONBLOCKING
{
    const float b = std::isfinite(bpm) && bpm >= 1.0f && bpm <= 1000.0f ? bpm : 0.0f;
    if (!TempoDiffers(hostTempo_, b))
        return;
    hostTempo_ = b;
    DeriveWorkingPatch(PatchChunkMask{}); // the tempo moves only what the derivation writes
}

void SynthEngine::SetRhythmValues(const RhythmLaneValues& values) KESTRUNE_NONBLOCKING
{
    rhythmValues_ = values;
    rhythmRoutes_.UpdateTargets(patches_->working, rhythmValues_);
}

void SynthEngine::RebuildRhythmRoutes() { rhythmRoutes_.Rebuild(patches_->working, sampleRate_, rhythmValues_); }

void SynthEngine::RebuildGlobalModulation(bool reset)
{
    const Patch& working = patches_->working;
    GlobalModulationState& g = global_;
    if (reset) { // after a reset or new rates; a patch change has brought both up to date
        patches_->global = working;
        patches_->rhythm = working;
    }
    g.has_global_routes = false;
    g.control_counter = 0; // the next rendered sample ticks
    g.route_count = 0;
    if (reset) {
        g.next_seconds = g.next_beats = g.seconds = g.beats = 0.0;
        for (int k = 0; k < kModulationRouteCount; ++k) {
            g.triggers[k] = RouteTrigger{};
            g.route_outputs[k] = 0.0f;
            g.slew_states[k] = 0.0f;
        }
        g.lfo_phases[0] = working.mod.lfo[0].phase;
        g.lfo_phases[1] = working.mod.lfo[1].phase;
    }
    for (int k = 0; k < kModulationRouteCount; ++k) {
        const ModulationRoute& route = working.mod.route[k];
        RouteTrigger& trigger = g.triggers[k];
        if (!route.enabled || !IsMasterBusControl(route.destination) ||
            FindControlDescriptor(route.destination) == nullptr) {
            g.route_outputs[k] = 0.0f;
            trigger.valid = false;
            continue;
        }
        g.has_global_routes = true;
        g.routes[g.route_count++] = static_cast<std::uint64_t>(k);
        g.slew_coefficients[k] =
            route.slew > 0.00001f ? 1.0f - std::exp(-16.0f / (static_cast<float>(sampleRate_) * route.slew)) : 0.0f;
        const ExpressionProgram& program = route.expression;
        if (route.source != ModSourceKind::Expression || !program.valid || !program.returns_shape) {
            trigger.valid = false;
            continue;
        }
        // A running shape continues across edits that keep its text and destination.
        if (trigger.valid && trigger.program_hash == program.text_hash && trigger.destination == route.destination)
            continue;
        trigger.base_value = GetControlValue(working, route.destination);
        trigger.seconds = g.next_seconds;
        trigger.beats = g.next_beats;
        trigger.program_hash = program.text_hash;
        trigger.destination = route.destination;
        trigger.valid = true;
        g.slew_states[k] = trigger.base_value;
    }
    BuildRoutePlan(working, g.routes, g.route_count, true, g.plan);
}

} // namespace kestrune::dsp
