/*
 * Brings a patch's values into range in place, replacing what cannot be kept and switching off
 * routes that cannot run. Each helper covers one area, and most take their replacement values from
 * a default patch. Their order matters: references to retired controls are cut before macros and
 * routes are checked, an old arpeggio becomes a lane before the lanes are repaired, and tempo sync
 * comes last because it needs the repaired tempo.
 */
#include "model/SanitizePatch.h"

#include "model/ChordPads.h"
#include "model/Clamp.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EngineRouteTyping.h"
#include "model/EnvelopeRules.h"
#include "model/ModulationRouteUse.h"
#include "model/RelativeMacros.h"
#include "model/RhythmLanes.h"
#include "model/TempoSync.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace {

// A NaN met by a plain clamp takes the field's value in this patch.
constinit const Patch kDefaultPatch{};

// The calls below hand Limit a value from the default patch and Guard a literal, so a changed
// patch default reaches only the Limit fields.
void Limit(float& value, float lo, float hi, float defaultValue) { value = PlainClamp(value, lo, hi, defaultValue); }
void Guard(float& value, float lo, float hi, float fallback) { value = GuardedClamp(value, lo, hi, fallback); }

// `last` must be the enum's highest value. If an enumerator is added after it, the calls have to
// name the new one, or patches using it are reset to the replacement.
template <typename Enum>
void LimitEnum(Enum& value, Enum last, Enum replacement)
{
    if (static_cast<int>(value) > static_cast<int>(last))
        value = replacement;
}

// Visits the routes of absent lanes too, which SanitizeRhythmLanes skips.
template <typename Each>
void ForEachLaneRoute(Patch& patch, Each each)
{
    for (RhythmLane& lane : patch.rhythm)
        for (RhythmRoute& route : lane.route)
            each(route);
}

bool IsControlTarget(const EngineRoute& route) { return route.target == EngineRouteTarget::Control; }

void RepairEnumsAndArchitecture(Patch& p)
{
    LimitEnum(p.architecture, Architecture::Hybrid, Architecture::Subtractive);
    LimitEnum(p.quality, Quality::Factor4, Quality::Factor2);
    LimitEnum(p.performance.mode, PerformanceMode::Sequence, PerformanceMode::Keys);
    // Two values are possible afterwards: 0 stays 0, and anything else, such as 5, becomes 24.
    if (p.compat.voice_random_skips != 0)
        p.compat.voice_random_skips = 24;
    // The retired architecture becomes a hybrid in which none of the four weights is above zero.
    if (p.architecture == Architecture::Retired) {
        p.architecture = Architecture::Hybrid;
        p.hybrid = HybridWeights{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void ClearSpareSlot(Patch& p)
{
    SourceLayer& spare = p.mix.engine[kSlotSpare];
    // The reset alone is not relied on to silence the layer, so it is also disabled and its level
    // set to 0. RepairSources visits this slot later but leaves both as they are.
    spare = SourceLayer{};
    spare.enabled = false;
    spare.level = 0.0f;
    // The release-stage flags are touched only when they have been assigned.
    if (p.release_stages.assigned)
        p.release_stages.source[kSlotSpare] = false;
    p.lock.source[kSlotSpare] = false;
    p.lock.filter[kSlotSpare] = false;
    p.lock.shape[kSlotSpare] = false;
    p.lock.mix[kSlotSpare] = false;
    p.lock.panel[10] = false; // the spare slot's source and mix-strip panels
    p.lock.panel[14] = false;
}

void CutRetiredControls(Patch& p)
{
    for (int id = 0; id < kControlCount; ++id) {
        if (IsRetiredControl(static_cast<ControlId>(id))) {
            p.tempo.control[id] = kTempoFree;
            p.lock.control[id] = false;
        }
    }
    // Only the id is cut here; SanitizeRelativeMacros, which runs next, resets the emptied entry's
    // mode and depth.
    for (RelativeMacro& macro : p.macro)
        for (MacroTarget& target : macro.target)
            if (IsRetiredControl(target.control))
                target.control = kNoControl;
    // The route keeps its depth, bias and slew but loses its destination and is switched off.
    for (ModulationRoute& route : p.mod.route) {
        if (IsRetiredControl(route.destination)) {
            route.destination = kNoControl;
            route.bypassed = false;
            route.enabled = false;
        }
    }
    ForEachLaneRoute(p, [](RhythmRoute& route) {
        if (IsRetiredControl(route.destination)) {
            route.destination = kNoControl;
            route.enabled = false;
        }
    });
    // A retired source or control target leaves nothing to keep, so the route is reset. When the
    // target is something else, the control id is a leftover, and clearing it does not disturb a
    // working route.
    for (EngineRoute& route : p.route.engine) {
        if (route.source == EngineSignalSource::Retired || (IsControlTarget(route) && IsRetiredControl(route.control)))
            route = EngineRoute{};
        else if (IsRetiredControl(route.control))
            route.control = kNoControl;
    }
}

// Macro positions are not modulated by any route: such routes are switched off but kept.
void SwitchOffRoutesToMacros(Patch& p)
{
    // Destination and settings stay in the patch; RepairRoutes later marks such a route as
    // bypassed if it is in use.
    for (ModulationRoute& route : p.mod.route)
        if (IsMacroControl(route.destination))
            route.enabled = false;
    // The control id counts only when the route's target is a control.
    for (EngineRoute& route : p.route.engine)
        if (IsControlTarget(route) && IsMacroControl(route.control))
            route.enabled = false;
    ForEachLaneRoute(p, [](RhythmRoute& route) {
        if (IsMacroControl(route.destination))
            route.enabled = false;
    });
}

void RepairMasterOutput(Patch& p)
{
    // The other effect fields are handled by RepairEffects. Fallbacks here are literals, so
    // brightness falls back to 24000, the top of its range, whatever the default patch says.
    EffectsParams& fx = p.fx;
    Guard(fx.trim, 0.0f, 1.0f, 1.0f);
    Guard(fx.resonance, 0.0f, 0.995f, 0.1f);
    Guard(fx.postTone, -1.0f, 1.0f, 0.0f);
    Guard(fx.stereoWidth, 0.0f, 2.0f, 1.0f);
    Guard(fx.brightness, 20.0f, 24000.0f, 24000.0f);
    Guard(fx.warmth, 0.0f, 1.0f, 0.0f);
}

void RepairGlobalsAndOscillators(Patch& p, const Patch& d)
{
    LimitEnum(p.filter.model, FilterModel::Ladder, FilterModel::Multimode);
    LimitEnum(p.filter.mode, FilterMode::Notch, FilterMode::LowPass);
    Limit(p.fundamental_hz, 8.0f, 24000.0f, d.fundamental_hz);
    Limit(p.gain, 0.0f, 1.0f, d.gain);
    Limit(p.velocity_sensitivity, 0.0f, 1.0f, d.velocity_sensitivity);

    // Limits and fallbacks come from the control table instead of being repeated here. Each of the
    // seven ids needs a descriptor, because the lookup result is used directly.
    for (int i = 158; i <= 164; ++i) { // the classic two-oscillator controls
        const ControlId id = static_cast<ControlId>(i);
        const ControlDescriptor& c = *FindControlDescriptor(id);
        SetControlValue(p, id, GuardedClamp(GetControlValue(p, id), c.min, c.max, c.defaultValue));
    }
    LimitEnum(p.classic.osc2_wave, ClassicWave::Sine, ClassicWave::Saw);

    Limit(p.osc.sine, 0.0f, 1.0f, d.osc.sine);
    Limit(p.osc.saw, 0.0f, 1.0f, d.osc.saw);
    Limit(p.osc.square, 0.0f, 1.0f, d.osc.square);
    Limit(p.osc.triangle, 0.0f, 1.0f, d.osc.triangle);
    Limit(p.osc.noise, 0.0f, 1.0f, d.osc.noise);
    // Stops short of 0 and 1, where a pulse wave turns into a constant level without sound.
    Limit(p.osc.pulse_width, 0.02f, 0.98f, d.osc.pulse_width);
    Limit(p.osc.drift_cents, 0.0f, 20.0f, d.osc.drift_cents);

    Limit(p.filter.cutoff, 20.0f, 24000.0f, d.filter.cutoff);
    Limit(p.filter.resonance, 0.0f, 0.995f, d.filter.resonance);
    Limit(p.filter.drive, 0.0f, 1.0f, d.filter.drive);
    Limit(p.filter.keytrack, -1.0f, 2.0f, d.filter.keytrack);
    Limit(p.filter.env, -1.0f, 1.0f, d.filter.env);
    SanitizeEnvelope(p.env, d.env);
}

void RepairSources(Patch& p, const Patch& d)
{
    // Each operator falls back to the default of the same operator, not to one shared set.
    for (int i = 0; i < kFmOperatorCount; ++i) {
        FmOperator& op = p.fm.op[i];
        const FmOperator& def = d.fm.op[i];
        Limit(op.ratio, 0.0625f, 32.0f, def.ratio);
        Limit(op.level, 0.0f, 2.0f, def.level);
        Limit(op.feedback, 0.0f, 6.0f, def.feedback);
        SanitizeEnvelope(op.env, def.env);
    }
    for (int cell = 0; cell < 16; ++cell)
        Limit(p.fm.matrix[cell], 0.0f, 20.0f, d.fm.matrix[cell]);

    // The count is unsigned, so 0 becomes 1 and a huge value becomes 48.
    p.add.partials = std::clamp<std::uint32_t>(p.add.partials, 1, 48);
    Limit(p.add.slope, 0.05f, 6.0f, d.add.slope);
    Limit(p.add.odd_even, -1.0f, 1.0f, d.add.odd_even);
    Limit(p.add.stretch, -0.95f, 4.0f, d.add.stretch);
    Limit(p.add.shimmer, 0.0f, 1.0f, d.add.shimmer);

    Limit(p.hybrid.subtractive, 0.0f, 2.0f, d.hybrid.subtractive);
    Limit(p.hybrid.fm, 0.0f, 2.0f, d.hybrid.fm);
    Limit(p.hybrid.additive, 0.0f, 2.0f, d.hybrid.additive);
    Guard(p.hybrid.wavetable, 0.0f, 2.0f, 0.0f);

    Guard(p.wavetable.position, 0.0f, 1.0f, 0.35f);
    Guard(p.wavetable.pitch, -24.0f, 24.0f, 0.0f);
    // A table number has no nearest neighbour in sound, so 12 and above go to table 0 instead of
    // being clamped to 11.
    if (p.wavetable.table >= 12)
        p.wavetable.table = 0;

    // Includes the spare slot, whose level of 0 lies within the limits and so survives.
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        SourceLayer& layer = p.mix.engine[slot];
        const SourceLayer& def = d.mix.engine[slot];
        Guard(layer.vibrato_rate, 0.01f, 40.0f, 5.0f);
        Guard(layer.vibrato_depth, 0.0f, 200.0f, 0.0f);
        Limit(layer.level, 0.0f, 2.0f, def.level);
        Limit(layer.drive, 0.0f, 1.0f, def.drive);
        Limit(layer.tone, -1.0f, 1.0f, def.tone);
        SanitizeEnvelope(layer.amp_env, def.amp_env);
        SanitizeEnvelope(layer.filter_env, def.filter_env);
        LimitEnum(layer.filter_model, FilterModel::Ladder, FilterModel::Multimode);
        LimitEnum(layer.filter_mode, FilterMode::Notch, FilterMode::LowPass);
        Limit(layer.filter_cutoff, 20.0f, 24000.0f, def.filter_cutoff);
        Limit(layer.filter_resonance, 0.0f, 0.995f, def.filter_resonance);
        Limit(layer.filter_amount, -1.0f, 1.0f, def.filter_amount);
        Limit(layer.delay_send, 0.0f, 1.0f, def.delay_send);
        Limit(layer.reverb_send, 0.0f, 1.0f, def.reverb_send);
    }

    p.unison.voices = std::clamp<std::uint32_t>(p.unison.voices, 1, 8);
    Limit(p.unison.detune, 0.0f, 80.0f, d.unison.detune);
    Limit(p.unison.width, 0.0f, 1.0f, d.unison.width);
    Limit(p.unison.phase, 0.0f, 1.0f, d.unison.phase);
    Limit(p.unison.center, 0.0f, 2.0f, d.unison.center);
}

void RepairEffects(Patch& p, const Patch& d)
{
    EffectsParams& fx = p.fx;
    const EffectsParams& def = d.fx;
    Limit(fx.saturation, 0.0f, 1.0f, def.saturation);
    Limit(fx.tone, -1.0f, 1.0f, def.tone);
    Limit(fx.chorus_mix, 0.0f, 1.0f, def.chorus_mix);
    Limit(fx.chorus_rate, 0.01f, 20.0f, def.chorus_rate);
    Limit(fx.chorus_depth, 0.0f, 30.0f, def.chorus_depth);
    Limit(fx.delay_mix, 0.0f, 1.0f, def.delay_mix);
    Limit(fx.delay_time, 0.001f, 4.0f, def.delay_time);
    // Kept below 1 so that each repeat is quieter than the last and the echoes die away.
    Limit(fx.delay_feedback, 0.0f, 0.98f, def.delay_feedback);
    Limit(fx.reverb_mix, 0.0f, 1.0f, def.reverb_mix);
    Limit(fx.reverb_size, 0.0f, 1.0f, def.reverb_size);
    Limit(fx.reverb_decay, 0.1f, 30.0f, def.reverb_decay);
    Limit(fx.reverb_damping, 0.0f, 1.0f, def.reverb_damping);
    Limit(fx.reverb_width, 0.0f, 1.0f, def.reverb_width);
}

// Older patches played an arpeggio through the performance mode; it becomes a note lane.
void ConvertArpeggioMode(Patch& p)
{
    if (p.performance.mode != PerformanceMode::Arpeggio)
        return;
    // Needs to run before SanitizeRhythmLanes: gate and swing are copied unchecked and get their
    // limits there, as part of the new lane.
    const int slot = AddRhythmLane(p.rhythm, true);
    if (slot >= 0) {
        p.rhythm[slot].gate = p.performance.gate;
        p.rhythm[slot].swing = p.performance.swing;
    }
    // Also happens when all 32 slots were taken; the arpeggio is then dropped.
    p.performance.mode = PerformanceMode::Keys;
}

// Rounds up to 1, 2, 4 or 8: 0 gives 1, 3 gives 4, and 5 or more gives 8.
std::uint8_t BarsCeiling(std::uint8_t bars)
{
    if (bars <= 1)
        return 1;
    if (bars == 2)
        return 2;
    return bars <= 4 ? 4 : 8;
}

void RepairPerformance(Patch& p, const Patch& d)
{
    PerformanceSettings& perf = p.performance;
    const PerformanceSettings& def = d.performance;
    perf.voice_limit = std::clamp<std::uint8_t>(perf.voice_limit, 1, 16);
    perf.bars = BarsCeiling(perf.bars);
    Limit(perf.bpm, 30.0f, 300.0f, def.bpm);
    Limit(perf.gate, 0.05f, 1.0f, def.gate);
    Limit(perf.swing, 0.0f, 0.49f, def.swing);

    // Length 0 is allowed and means an empty sequence; the long-first flag is cleared for it
    // below.
    perf.sequence_length = std::min<std::uint8_t>(perf.sequence_length, kSequenceStepCount);
    if (!IsStepRate(perf.sequence_rate))
        perf.sequence_rate = 4;
    perf.sequence_root = std::min<std::uint8_t>(perf.sequence_root, 127);
    if (perf.sequence_length == 0)
        perf.sequence_long_first = false;
    // An empty sequence keeps its step notes within four octaves of the root.
    const std::int8_t noteLimit = perf.sequence_length > 0 ? 127 : 48;
    // Covers all 128 steps, whatever the length. In an empty sequence a note of 60 becomes 48;
    // otherwise only -128 changes, to -127.
    for (PerformanceStep& step : perf.step) {
        step.note = std::clamp<std::int8_t>(step.note, static_cast<std::int8_t>(-noteLimit), noteLimit);
        // At least 1, because a MIDI note-on with velocity 0 means note off.
        step.velocity = std::clamp<std::uint8_t>(step.velocity, 1, 127);
    }
}

void RepairLfos(Patch& p, const Patch& d)
{
    for (int i = 0; i < kLfoCount; ++i) {
        LfoParams& lfo = p.mod.lfo[i];
        const LfoParams& def = d.mod.lfo[i];
        Limit(lfo.rate, 0.001f, 80.0f, def.rate);
        Limit(lfo.depth, 0.0f, 1.0f, def.depth);
        // Tested first, because subtracting the floor of an infinity gives NaN.
        if (!std::isfinite(lfo.phase)) {
            lfo.phase = def.phase;
        } else {
            // Phase is wrapped, not clamped, to keep its place in the cycle: 1.25 becomes 0.25 and
            // -0.25 becomes 0.75.
            lfo.phase -= std::floor(lfo.phase);
            if (lfo.phase >= 1.0f) // a tiny negative phase rounds up to a whole cycle
                lfo.phase = 0.0f;
        }
    }
}

void RepairRoutes(Patch& p, const Patch& d)
{
    for (int i = 0; i < kModulationRouteCount; ++i) {
        ModulationRoute& route = p.mod.route[i];
        const ModulationRoute& def = d.mod.route[i];
        route.cc = std::min<std::uint8_t>(route.cc, 127);
        Limit(route.depth, -1.0f, 1.0f, def.depth);
        Limit(route.bias, -1.0f, 1.0f, def.bias);
        Limit(route.slew, 0.0f, 5.0f, def.slew);
        // Ends the expression text within its buffer, whatever was stored there.
        route.expression.text[kExpressionTextBytes - 1] = '\0';
        // An unknown source or missing destination switches the route off but leaves its fields
        // alone.
        if (static_cast<int>(route.source) > static_cast<int>(ModSourceKind::Expression) ||
            route.destination >= kNoControl)
            route.enabled = false;
        // Worked out afresh, replacing the stored flag, so it has to follow the steps that clear
        // `enabled`. An enabled route is not bypassed; a disabled one is if it is still in use.
        route.bypassed = !route.enabled && IsModulationRouteInUse(route);
    }
    for (int i = 0; i < kEngineRouteCount; ++i) {
        EngineRoute& route = p.route.engine[i];
        const EngineRoute& def = d.route.engine[i];
        Limit(route.amount, -2.0f, 2.0f, def.amount);
        Limit(route.bias, -1.0f, 1.0f, def.bias);
        Limit(route.slew, 0.0f, 5.0f, def.slew);
        // Checks can switch an engine route off but not on.
        if (route.enabled && !IsEngineRouteValid(route))
            route.enabled = false;
    }
}

} // namespace

void SanitizePatch(Patch& patch)
{
    const Patch& d = kDefaultPatch;
    RepairEnumsAndArchitecture(patch);
    ClearSpareSlot(patch);
    CutRetiredControls(patch);
    SanitizeRelativeMacros(patch);
    // Must precede RepairRoutes, which derives the bypassed flag from the cleared `enabled`.
    SwitchOffRoutesToMacros(patch);
    RepairMasterOutput(patch);
    RepairGlobalsAndOscillators(patch, d);
    RepairSources(patch, d);
    RepairEffects(patch, d);
    // From here on the performance mode is either Keys or another non-arpeggio mode.
    ConvertArpeggioMode(patch);
    SanitizeRhythmLanes(patch.rhythm);
    SanitizeChordKeyboard(patch.keyboard);
    RepairPerformance(patch, d);
    RepairLfos(patch, d);
    RepairRoutes(patch, d);
    // The tempo is within 30..300 only once RepairPerformance has run.
    ApplyTempoSync(patch, patch.performance.bpm);
}

} // namespace kestrune::dsp
