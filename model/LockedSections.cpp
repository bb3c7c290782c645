/*
 * Carries locked parts from one patch into another, coarse to fine. CopyLockedSections first takes
 * whole records for panels and section locks, then the value of each locked control, and last the
 * envelopes, modes and routes that hang on several controls at once. Many fields are reached by
 * more than one helper; the copies cannot conflict, because each takes the same field from the
 * same source patch.
 */
#include "model/LockedSections.h"

#include "model/SlotControls.h"
#include "model/ControlAccess.h"
#include "model/EnvelopeRules.h"
#include "model/Locks.h"
#include "model/ModulationRouteUse.h"

#include <initializer_list>

namespace kestrune::dsp {
namespace {

// Both ends are included. A retired id inside the range makes the answer false, since
// IsControlLocked denies it, so callers must pass runs of live ids.
bool AllLocked(const Patch& source, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (!IsControlLocked(source, static_cast<ControlId>(id)))
            return false;
    return true;
}

void CopyControl(const Patch& source, Patch& generated, ControlId id)
{
    SetControlValue(generated, id, GetControlValue(source, id));
}

// Copied field by field because performance also holds the voice mode, which goes with the chord
// pads. Assigning the whole record would carry that along with a lock on the sequence alone.
void CopyStepSequence(const Patch& source, Patch& generated)
{
    const PerformanceSettings& from = source.performance;
    PerformanceSettings& to = generated.performance;
    to.mode = from.mode;
    to.bars = from.bars;
    to.bpm = from.bpm;
    to.gate = from.gate;
    to.swing = from.swing;
    for (int i = 0; i < kSequenceStepCount; ++i)
        to.step[i] = from.step[i];
    to.sequence_length = from.sequence_length;
    to.sequence_rate = from.sequence_rate;
    to.sequence_root = from.sequence_root;
    to.sequence_long_first = from.sequence_long_first;
}

void CopyModulation(const Patch& source, Patch& generated)
{
    generated.mod = source.mod; // both LFOs and all 24 routes
}

void CopyChordPads(const Patch& source, Patch& generated)
{
    generated.keyboard = source.keyboard;
    generated.performance.voice_mode = source.performance.voice_mode;
}

// Takes the lock set widened by the source panels, not source.lock, so a locked panel and a source
// lock follow the same path. Slot 3, the spare one, has no branch.
void CopySourceSections(const Patch& source, Patch& generated, const PatchLocks& locks)
{
    if (locks.source[kSlotSubtractive]) {
        generated.osc = source.osc;
        generated.classic = source.classic;
    }
    if (locks.source[kSlotFm])
        generated.fm = source.fm;
    if (locks.source[kSlotAdditive])
        generated.add = source.add;
    if (locks.source[kSlotWavetable])
        generated.wavetable = source.wavetable;
}

// The groups overlap: drive comes with the filter or the mix lock, filter_env with the filter or
// the shape lock. LockedBySection in Locks.cpp divides the controls the same way, so a change to
// one needs the matching change in the other.
void CopySlotSections(const Patch& source, Patch& generated, const PatchLocks& locks, int s)
{
    const SourceLayer& from = source.mix.engine[s];
    SourceLayer& to = generated.mix.engine[s];
    if (locks.filter[s]) {
        to.filter_enabled = from.filter_enabled;
        to.filter_model = from.filter_model;
        to.filter_mode = from.filter_mode;
        to.filter_cutoff = from.filter_cutoff;
        to.filter_resonance = from.filter_resonance;
        to.drive = from.drive;
        to.filter_env = from.filter_env;
        to.filter_amount = from.filter_amount;
    }
    if (locks.shape[s]) {
        to.amp_env = from.amp_env;
        to.filter_env = from.filter_env;
        // All slots share this one envelope, so a shape lock on a single slot brings it. Ids 14 to
        // 17 likewise count as locked under any shape lock.
        generated.env = source.env;
    }
    if (locks.mixer || locks.mix[s]) {
        to.enabled = from.enabled;
        to.level = from.level;
        to.drive = from.drive;
        to.tone = from.tone;
        to.delay_send_enabled = from.delay_send_enabled;
        to.reverb_send_enabled = from.reverb_send_enabled;
        to.delay_send = from.delay_send;
        to.reverb_send = from.reverb_send;
        CopyControl(source, generated, ControlsOfSlot(s).weight); // none for slot 3
    }
}

// A single control locked copies the switch that goes with it.
void CopyEnableFlags(const Patch& source, Patch& generated)
{
    // Only the switches are handled here; the level and send values arrive later, in the loop over
    // control ids.
    for (const int slot : kSlotsWithControls) {
        const SlotControls& strip = ControlsOfSlot(slot);
        const SourceLayer& from = source.mix.engine[slot];
        SourceLayer& to = generated.mix.engine[slot];
        if (IsControlLocked(source, strip.level))
            to.enabled = from.enabled;
        if (IsControlLocked(source, strip.delaySend))
            to.delay_send_enabled = from.delay_send_enabled;
        if (IsControlLocked(source, strip.reverbSend))
            to.reverb_send_enabled = from.reverb_send_enabled;
    }
}

void CopyEffectSwitches(const Patch& source, Patch& generated)
{
    const EffectsParams& from = source.fx;
    EffectsParams& to = generated.fx;
    if (IsControlLocked(source, 143))
        to.chorus_enabled = from.chorus_enabled;
    if (IsControlLocked(source, 146))
        to.delay_enabled = from.delay_enabled;
    if (IsControlLocked(source, 149))
        to.reverb_enabled = from.reverb_enabled;
    if (IsControlLocked(source, 141))
        to.saturation_enabled = from.saturation_enabled;
    if (IsControlLocked(source, 142))
        to.tone_enabled = from.tone_enabled;
}

// The release switch of an envelope follows its RELEASE control.
void CopyReleaseStages(const Patch& source, Patch& generated)
{
    // The source is const, so its stages go into a local copy, while the generated patch is
    // prepared in place before single entries are overwritten.
    const ReleaseStages from = DefaultReleaseStages(source);
    EnsureReleaseStages(generated);
    ReleaseStages& to = generated.release_stages;
    if (IsControlLocked(source, 17))
        to.env = from.env;
    for (const int slot : kSlotsWithControls)
        if (IsControlLocked(source, ShapeControlOfSlot(slot, kShapeAmpRelease)))
            to.source[slot] = from.source[slot];
}

// Records whose every control is locked come over whole, curves and modes included.
void CopyWholeRecords(const Patch& source, Patch& generated)
{
    if (AllLocked(source, 14, 17))
        generated.env = source.env;
    for (const int slot : kSlotsWithControls) {
        const struct {
            int ampAttack, filterAttack, filterCutoff;
        } shape = {ShapeControlOfSlot(slot, kShapeAmpAttack), ShapeControlOfSlot(slot, kShapeFilterAttack),
                   ShapeControlOfSlot(slot, kShapeCutoff)};
        const SourceLayer& from = source.mix.engine[slot];
        SourceLayer& to = generated.mix.engine[slot];
        // Each slot envelope takes four consecutive ids from its attack on. With only three of
        // them locked the record is left alone here, and the locked values arrive one by one.
        if (AllLocked(source, shape.ampAttack, shape.ampAttack + 3))
            to.amp_env = from.amp_env;
        if (AllLocked(source, shape.filterAttack, shape.filterAttack + 3))
            to.filter_env = from.filter_env;
        if (AllLocked(source, shape.filterCutoff, shape.filterCutoff + 1)) {
            to.filter_model = from.filter_model;
            to.filter_mode = from.filter_mode;
            to.filter_enabled = from.filter_enabled;
        }
    }
    for (int k = 0; k < kFmOperatorCount; ++k)
        if (AllLocked(source, 21 + 7 * k, 24 + 7 * k))
            generated.fm.op[k].env = source.fm.op[k].env;
    if (AllLocked(source, 9, 10)) {
        generated.filter.model = source.filter.model;
        generated.filter.mode = source.filter.mode;
    }
    if (AllLocked(source, 161, 164))
        generated.classic.osc2_wave = source.classic.osc2_wave;
    if (AllLocked(source, 137, 140))
        generated.unison.center = source.unison.center;
}

void CopyLockedRoutes(const Patch& source, Patch& generated)
{
    for (int r = 0; r < kModulationRouteCount; ++r) {
        const ModulationRoute& from = source.mod.route[r];
        ModulationRoute& to = generated.mod.route[r];
        const bool destinationLocked = IsControlLocked(source, from.destination);
        // Routes are compared by index, and the last test looks at where the generated route
        // points. If new route 5 aims at locked control 9 while old route 5 aimed at 20, the old
        // one returns, so the new one cannot move control 9. A route that is in use but switched
        // off is kept too.
        if ((!from.enabled && IsModulationRouteInUse(from)) || from.random_locked || destinationLocked ||
            IsControlLocked(source, to.destination))
            to = from;
        // Past this point the route is enabled and its destination locked, so its modulator has to
        // match as well. The LFO or envelope is copied even if its own controls are unlocked.
        if (!from.enabled || !destinationLocked)
            continue;
        // The route's own source must move the locked control as it did.
        if (from.source == ModSourceKind::Lfo1)
            generated.mod.lfo[0] = source.mod.lfo[0];
        else if (from.source == ModSourceKind::Lfo2)
            generated.mod.lfo[1] = source.mod.lfo[1];
        else if (from.source == ModSourceKind::Envelope)
            generated.env = source.env;
    }
    for (int r = 0; r < kEngineRouteCount; ++r) {
        const EngineRoute& from = source.route.engine[r];
        EngineRoute& to = generated.route.engine[r];
        // The control id is consulted only when the target kind is Control. As with the modulation
        // routes, a generated route aiming at a locked control gives way to the source route.
        if ((from.target == EngineRouteTarget::Control && IsControlLocked(source, from.control)) ||
            (to.target == EngineRouteTarget::Control && IsControlLocked(source, to.control)))
            to = from;
    }
}

} // namespace

void CopyLockedSections(const Patch& source, Patch& generated)
{
    if (source.lock.panel[kPanelWholeSound]) {
        generated = source;
        return;
    }
    generated.lock = source.lock;
    generated.tempo = source.tempo;
    for (int m = 0; m < kMacroCount; ++m)
        generated.macro[m] = source.macro[m];
    generated.performance.voice_limit = source.performance.voice_limit;

    // Section locks as a panel implies them; only the per-slot locks and space grow.
    PatchLocks locks = source.lock;
    for (int s = 0; s < kSourceSlotCount; ++s) {
        if (!source.lock.panel[kSourcePanelOfSlot[s]])
            continue;
        generated.architecture = source.architecture;
        generated.mix.engine[s] = source.mix.engine[s];
        // A source panel stands for its whole slot. The strip is already copied, but the flags are
        // still needed: source brings the slot's sound record, shape the shared envelope and mix
        // the weight control.
        locks.source[s] = locks.filter[s] = locks.shape[s] = locks.mix[s] = true;
    }
    if (IsPanelHeld(source, kPanelEffects))
        locks.space = true;
    if (IsPanelHeld(source, kPanelEngineRoutes))
        generated.route = source.route;
    if (IsPanelHeld(source, kPanelModulation))
        CopyModulation(source, generated);
    if (IsPanelHeld(source, kPanelKeyboard))
        CopyChordPads(source, generated);
    if (IsPanelHeld(source, kPanelStepSequence))
        CopyStepSequence(source, generated);
    for (int n = 0; n < kRhythmLaneCount; ++n)
        if (source.rhythm[n].random_locked)
            generated.rhythm[n] = source.rhythm[n];
    if (IsPanelHeld(source, kPanelAllMixStrips))
        generated.architecture = source.architecture;
    // A held strip panel does not set locks.filter, so CopySlotSections would not bring the filter
    // switch for it.
    for (int s = 0; s < kSourceSlotCount; ++s)
        if (IsPanelHeld(source, kStripPanelOfSlot[s]))
            generated.mix.engine[s].filter_enabled = source.mix.engine[s].filter_enabled;
    CopyEffectSwitches(source, generated);
    if (locks.mixer)
        generated.architecture = source.architecture;

    CopySourceSections(source, generated, locks);
    for (int s = 0; s < kSourceSlotCount; ++s)
        CopySlotSections(source, generated, locks, s);
    CopyEnableFlags(source, generated);
    if (locks.bus_filter)
        generated.filter = source.filter;
    if (locks.space) {
        generated.fx = source.fx;
        // The send switches live in the slot strips, so replacing fx alone would leave them as
        // generated.
        for (int s = 0; s < kSourceSlotCount; ++s) {
            generated.mix.engine[s].delay_send_enabled = source.mix.engine[s].delay_send_enabled;
            generated.mix.engine[s].reverb_send_enabled = source.mix.engine[s].reverb_send_enabled;
        }
    }
    // The motion lock is the sum of the modulation, engine route, keyboard and step sequence
    // panels plus every rhythm lane, whatever the lane's own flag says.
    if (locks.motion) {
        CopyModulation(source, generated);
        generated.route = source.route;
        for (int n = 0; n < kRhythmLaneCount; ++n)
            generated.rhythm[n] = source.rhythm[n];
        CopyChordPads(source, generated);
        generated.performance.voice_limit = source.performance.voice_limit;
        CopyStepSequence(source, generated);
    }
    if (locks.voice) {
        generated.unison = source.unison;
        generated.env = source.env;
    }

    // Asks IsControlLocked rather than the control's own flag, so values protected by a panel, a
    // section lock, a macro or a level and weight partner are carried too. Retired ids answer
    // false and are skipped.
    for (int id = 0; id < kControlCount; ++id)
        if (IsControlLocked(source, static_cast<ControlId>(id)))
            CopyControl(source, generated, static_cast<ControlId>(id));
    CopyReleaseStages(source, generated);
    CopyWholeRecords(source, generated);
    CopyLockedRoutes(source, generated);

    // A locked macro keeps the controls it moves, not just its own position. Target ids at or
    // above kControlCount are passed over, so CopyControl gets only ids within the range of the
    // loop above.
    for (int m = 0; m < kMacroCount; ++m) {
        if (!source.lock.control[kFirstMacroControl + m])
            continue;
        for (const MacroTarget& target : source.macro[m].target)
            if (target.control < kControlCount)
                CopyControl(source, generated, target.control);
    }
}

} // namespace kestrune::dsp
