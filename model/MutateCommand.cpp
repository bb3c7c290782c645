/*
 * Makes a few small changes to the parts of a sound that can be heard. MutateSound copies the
 * sound, gathers the controls and routes that may move into one candidate list, then draws from it
 * without putting anything back until enough draws have changed a value or the list is empty.
 * MutationScope decides which controls enter the list. Locked sections are copied back at the end.
 * One generator serves the draws, so their order is part of what a seed means.
 */
#include "model/MutateCommand.h"

#include "model/Clamp.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EnvelopeRules.h"
#include "model/LockedSections.h"
#include "model/Locks.h"
#include "model/PatchRandom.h"
#include "model/SlotControls.h"

#include <array>
#include <cmath>

namespace kestrune::dsp {
namespace {

void FindActiveSources(const Patch& p, bool (&active)[kSourceSlotCount])
{
    // Indexed by slot, with 0 for slot 3, which the loop below skips and which keeps the false
    // that the caller starts with.
    const float weights[kSourceSlotCount] = {p.hybrid.subtractive, p.hybrid.fm, p.hybrid.additive, 0.0f,
                                             p.hybrid.wavetable};
    for (int s : {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable}) {
        const SourceLayer& layer = p.mix.engine[s];
        const bool voiced = p.architecture == Architecture::Hybrid ? weights[s] > 0.0f
                                                                   : static_cast<int>(p.architecture) == s;
        active[s] = layer.enabled && layer.level > 0.0f && voiced;
    }
    // A route can tap a source whose own strip is off or silent, so this sets flags on top of the
    // result above and clears none.
    for (const EngineRoute& route : p.route.engine) {
        if (!route.enabled)
            continue;
        if (route.source == EngineSignalSource::WavetableAudio)
            active[kSlotWavetable] = true;
        else if (static_cast<int>(route.source) <= kSlotAdditive)
            active[static_cast<int>(route.source)] = true;
    }
}

// Level faders and oscillator mix levels: one at zero is silent, so nudging it is inaudible.
bool IsLevelLike(int id)
{
    return id == 0 || InRange(id, 69, 76) || id == 158 || id == 161 || id == 204 || id == 205 || InRange(id, 2, 6);
}

// An LFO is heard only through enabled routes, none of which may aim at a locked control.
bool LfoIsHeard(const Patch& p, ModSourceKind lfo)
{
    bool used = false;
    for (const ModulationRoute& route : p.mod.route) {
        if (!route.enabled || route.source != lfo)
            continue;
        // One locked target rules the LFO out even if other routes use it freely, since a change
        // to the LFO would move the locked control as well.
        if (IsControlLocked(p, route.destination))
            return false;
        used = true;
    }
    return used;
}

bool EffectIsSilent(const EffectsParams& fx, int id)
{
    if (InRange(id, 143, 145))
        return !fx.chorus_enabled || fx.chorus_mix == 0.0f;
    if (InRange(id, 146, 148))
        return !fx.delay_enabled || fx.delay_mix == 0.0f;
    if (InRange(id, 149, 153))
        return !fx.reverb_enabled || fx.reverb_mix == 0.0f;
    return false;
}

// Room for each control and route once. MutateSound adds none of them twice, so Add needs no
// bounds test.
constexpr int kMaxCandidates = kControlCount + kModulationRouteCount + kEngineRouteCount;

struct CandidateList {
    std::array<MutationCandidate, kMaxCandidates> items{};
    int size = 0;

    void Add(MutationCandidateKind kind, int index)
    {
        items[size++] = {kind, static_cast<std::uint16_t>(index)};
    }
    // Takes the candidate out; the last one moves into its place.
    MutationCandidate Take(int i)
    {
        // Copied before the overwrite, so taking the last item works too. The caller keeps i
        // within 0..size - 1.
        const MutationCandidate taken = items[i];
        items[i] = items[--size];
        return taken;
    }
};

bool NudgeControl(PatchRandom& random, Patch& p, ControlId id, float a, float direction)
{
    const float v = GetControlValue(p, id);
    const float n = ValueToNormalized(id, v);
    const float u = random.Unit();
    // The step is in normalised units, so wide and narrow controls move alike. At strength 1 it is
    // 0.009 to 0.027 of the range, at 0.01 about 0.003 to 0.009.
    const float delta = (0.006f + 0.012f * u) * (a + 0.5f) * direction;
    float t = n + delta;
    // From 0.99 a step of +0.02 would reach 1.01, so it goes to 0.97 instead; clamping would
    // shrink the change to 0.01.
    if (t < 0.0f || t > 1.0f)
        t = n - delta; // reflect off the end of the range
    const float w = NormalizedToValue(id, Limit(t, 0.0f, 1.0f));
    // A step may vanish in the conversion back to a value; returning false keeps it from counting
    // as one of the changes.
    if (w == v)
        return false;
    SetControlValue(p, id, w);
    return true;
}

bool NudgeAmount(PatchRandom& random, float& x, float bound, float a, float direction)
{
    const float u = random.Unit();
    // Unlike a control, an amount is clamped and not reflected: a depth of 1 nudged upwards stays
    // at 1 and reports no change.
    const float moved = Limit(x + (0.003f + 0.009f * u) * direction * (a + 0.5f), -bound, bound);
    const bool changed = moved != x;
    x = moved;
    return changed;
}

} // namespace

MutationScope MutationScope::For(const Patch& lockSource, const Patch& patch)
{
    // The scope holds references, so both patches must outlive it. The active flags are worked out
    // once here, while IsMutableControl reads control values afresh.
    MutationScope scope{lockSource, {}, patch};
    FindActiveSources(patch, scope.activeSources);
    return scope;
}

bool MutationScope::IsMutableControl(ControlId id) const
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (d == nullptr || IsMacroControl(id))
        return false;
    // The descriptor test comes first so that an unknown id never indexes the tempo table.
    if (IsControlLocked(lockSource, id) || lockSource.tempo.control[id] != 0)
        return false;
    if (d->scale == ControlScale::Stepped)
        return false;
    if (InRange(id, 69, 71) || id == 204)
        return false;
    if ((id >= 202 && !activeSources[kSlotWavetable]) || id == 0 || id == 1 || id == 159 || id == 162)
        return false;
    if ((InRange(id, 2, 8) || InRange(id, 158, 164)) && !activeSources[kSlotSubtractive])
        return false;
    if (InRange(id, 18, 57)) {
        if (!activeSources[kSlotFm])
            return false;
        // Operators take seven ids each from 18 on: id 32 gives 14 / 7 = 2 with remainder 0, which
        // is the ratio of operator 2.
        if (id <= 45 && (patch.fm.op[(id - 18) / 7].level == 0.0f || (id - 18) % 7 == 0))
            return false; // a silent operator, or a ratio (a jump in pitch)
        if (id >= 46 && GetControlValue(patch, id) == 0.0f)
            return false; // a matrix cell that is off
    }
    if (InRange(id, 58, 62) && !activeSources[kSlotAdditive])
        return false;
    for (const int slot : {kSlotSubtractive, kSlotFm, kSlotAdditive}) {
        // A silent layer's controls, its hybrid weight aside (that may bring it in).
        if (IsLayerControlOfSlot(slot, id) && id != ControlsOfSlot(slot).weight && !activeSources[slot])
            return false;
    }
    if (IsLevelLike(id) && GetControlValue(patch, id) == 0.0f)
        return false;
    if (EffectIsSilent(patch.fx, id))
        return false;
    if (InRange(id, 154, 155))
        return LfoIsHeard(patch, ModSourceKind::Lfo1);
    if (InRange(id, 156, 157))
        return LfoIsHeard(patch, ModSourceKind::Lfo2);
    return true;
}

Patch MutateSound(const Patch& current, std::uint64_t seed, float amount)
{
    Patch p = current;
    EnsureReleaseStages(p);
    if (!std::isfinite(amount) || amount <= 0.0f)
        return p;
    const float a = Limit(amount, 0.01f, 1.0f);
    PatchRandom random(seed);

    const MutationScope scope = MutationScope::For(current, p);

    // The list is complete before the first nudge, so one change does not influence what else may
    // change. Its fixed order matters, since a draw picks by position.
    CandidateList candidates;
    for (int id = 0; id < kControlCount; ++id)
        if (scope.IsMutableControl(static_cast<ControlId>(id)))
            candidates.Add(MutationCandidateKind::Control, id);
    if (!current.lock.motion) {
        for (int r = 0; r < kModulationRouteCount; ++r) {
            const ModulationRoute& route = p.mod.route[r];
            if (route.enabled && !route.random_locked && !IsControlLocked(current, route.destination))
                candidates.Add(MutationCandidateKind::ModulationRoute, r);
        }
        for (int r = 0; r < kEngineRouteCount; ++r) {
            const EngineRoute& route = p.route.engine[r];
            if (route.enabled && route.target == EngineRouteTarget::Control &&
                !IsControlLocked(current, route.control))
                candidates.Add(MutationCandidateKind::EngineRoute, r);
        }
    }

    const std::uint64_t count = random.Pick(3) + 3;
    std::uint64_t changes = 0;
    while (candidates.size > 0 && changes < count) {
        // The candidate leaves the list even when its nudge changes nothing, so a control moves at
        // most once and the loop ends after at most one pass per candidate.
        const MutationCandidate c = candidates.Take(static_cast<int>(random.Pick(candidates.size)));
        const float direction = random.Unit() < 0.5f ? 1.0f : -1.0f;
        bool changed = false;
        switch (c.kind) {
        case MutationCandidateKind::Control: changed = NudgeControl(random, p, c.index, a, direction); break;
        case MutationCandidateKind::ModulationRoute:
            changed = NudgeAmount(random, p.mod.route[c.index].depth, 1.0f, a, direction);
            break;
        case MutationCandidateKind::EngineRoute:
            changed = NudgeAmount(random, p.route.engine[c.index].amount, 2.0f, a, direction);
            break;
        }
        if (changed)
            ++changes;
    }
    CopyLockedSections(current, p);
    return p;
}

} // namespace kestrune::dsp
