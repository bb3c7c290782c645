/*
 * Rolls new values for a group of controls and toggles the group's locks. A roll skips controls
 * that may not change, then takes each value either from one mutated copy of the whole patch or
 * from a jitter around the current value. Values are limited and written to a copy, while all
 * decisions read the untouched input, so one control's new value does not influence another's.
 */
#include "model/ControlDice.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/DiceRandom.h"
#include "model/Locks.h"
#include "model/Mutation.h"
#include "model/TempoSync.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrune::dsp {
namespace {

constexpr float kJitterReach = 0.18f;
constexpr float kGroupMutation = 0.72f;

// Controls whose group dice take their value from a mutation of the whole sound.
bool IsMutatorControl(ControlId id)
{
    return id == 0 || (id >= 2 && id <= 7) || (id >= 9 && id <= 11) || (id >= 13 && id <= 62) ||
           (id >= 69 && id <= 135) || (id >= 137 && id <= 139) || id == 141 || id == 142 ||
           (id >= 146 && id <= 149) || id == 151 || id == 152;
}

bool IsMacroUnlocked(const Patch& patch, int macro)
{
    const RelativeMacro& m = patch.macro[macro];
    if (!m.present)
        return false;
    // A lock on any target blocks the macro as well. Ids from kControlCount up are passed over,
    // which also keeps them out of the lock lookup.
    return std::none_of(std::begin(m.target), std::end(m.target), [&](const MacroTarget& t) {
        return t.control < kControlCount && IsControlLocked(patch, t.control);
    });
}

// Writes `value` limited to the control's range; whether the stored value now differs from
// the one in `original`. A value that is not finite writes nothing.
bool WriteCandidate(Patch& result, const Patch& original, ControlId id, float value)
{
    // The descriptor is used unchecked, so the id must have one; RandomizeControlGroup passes only
    // ids that CanRandomizeControl accepted.
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (!std::isfinite(value))
        return false;
    SetControlValue(result, id, std::clamp(value, d->min, d->max));
    // Compares what was stored, not what was asked for: a count that rounds back to its old number
    // is no change.
    return !(GetControlValue(result, id) == GetControlValue(original, id));
}

} // namespace

bool IsRangedControl(ControlId id)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    return d != nullptr && d->max > d->min;
}

bool HasRangedControl(ControlList controls)
{
    return std::any_of(controls.begin(), controls.end(), IsRangedControl);
}

bool IsGroupLocked(const Patch& patch, ControlList controls)
{
    // all_of is true when no id has a range, so without the first test such a group would count as
    // locked.
    return HasRangedControl(controls) && std::all_of(controls.begin(), controls.end(), [&](ControlId id) {
               return !IsRangedControl(id) || IsControlLocked(patch, id);
           });
}

Patch ToggleGroupLock(const Patch& patch, ControlList controls)
{
    Patch result = patch;
    // A partly locked group becomes fully locked; only one that is already fully locked is opened.
    const bool unlock = IsGroupLocked(patch, controls);
    for (ControlId id : controls) {
        if (!IsRangedControl(id))
            continue;
        if (unlock)
            result.lock.control[id] = false;
        else if (!IsControlLocked(patch, id))
            result.lock.control[id] = true;
    }
    return result;
}

bool CanRandomizeControl(const Patch& patch, ControlId id)
{
    if (IsMacroControl(id) && !IsMacroUnlocked(patch, id - kFirstMacroControl))
        return false;
    // The range test comes first, so an id without a descriptor never indexes the tempo array. A
    // control that is not tempo-free is left out of the roll.
    return IsRangedControl(id) && !IsControlLocked(patch, id) && patch.tempo.control[id] == kTempoFree;
}

float JitterControlValue(const Patch& patch, ControlId id, std::uint64_t seed)
{
    const float current = GetControlValue(patch, id);
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (d == nullptr)
        return current;
    const float u = JitterUnit(seed, id);
    // A move past either end is folded back instead of sticking there: 0.95 with u at 0.5 gives
    // 1.04, which becomes 0.96.
    float n = ValueToNormalized(id, current) + kJitterReach * u;
    if (n < 0.0f)
        n = -n;
    if (n > 1.0f)
        n = 2.0f - n;
    float v = NormalizedToValue(id, std::clamp(n, 0.0f, 1.0f));
    // A small move on a stepped control can land on the value it had. It is then pushed one step
    // in the direction of u, or the other way at an end: at a maximum of 8, an upward push to 9
    // becomes 7.
    if (v == current && d->scale == ControlScale::Stepped) {
        const float step = u < 0.0f ? -1.0f : 1.0f;
        v = current + step;
        if (v < d->min || v > d->max)
            v = current - step;
        v = std::clamp(v, d->min, d->max);
    }
    return v;
}

Patch RandomizeControlGroup(const Patch& patch, ControlList controls, std::uint64_t seed)
{
    Patch result = patch;
    const auto may = [&](ControlId id) { return CanRandomizeControl(patch, id); };
    if (!HasRangedControl(controls) || std::none_of(controls.begin(), controls.end(), may))
        return result;

    Patch hybrid = patch;
    hybrid.architecture = Architecture::Hybrid; // so the mutator moves every source
    const Patch mutated = MutatePatch(hybrid, seed, kGroupMutation);

    std::optional<ControlId> first;
    bool changed = false;
    for (ControlId id : controls) {
        if (!may(id))
            continue;
        if (!first)
            first = id;
        const float candidate =
            IsMutatorControl(id) ? GetControlValue(mutated, id) : JitterControlValue(patch, id, seed);
        // The write stands on the left of `||`; the other way round, it would be skipped once
        // `changed` is true.
        changed = WriteCandidate(result, patch, id, candidate) || changed;
    }
    // The mutation may leave every listed control as it was. The first eligible one then gets a
    // jitter instead, and whether that moved it is not checked.
    if (!changed && first)
        WriteCandidate(result, patch, *first, JitterControlValue(patch, *first, seed));
    return result;
}

} // namespace kestrune::dsp
