/*
 * Maintains the macros' target lists and works out what they do to control values. Applying takes
 * two passes: mark the controls that active macros target, then run each marked control's value
 * through the macros in index order. ApplyRelativeMacros overwrites the values it starts from, so
 * a second call on the same patch would apply the offsets again. Macro positions are left out of
 * the calculation, so no macro moves another.
 */
#include "model/RelativeMacros.h"

#include "base/Utf8Prefix.h"

#include "model/Clamp.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"

#include <cmath>
#include <cstring>

namespace kestrune::dsp {
namespace {

// At full amount this allows 8 octaves, a factor of 256, or eight times the control's range,
// before the result is clamped.
constexpr float kMaxDepth = 8.0f;

// Controls with a positive exponential range move by octaves, all others by a share of their range.
MacroTarget DefaultTarget(ControlId id)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    // Multiplying cannot move a value away from zero, so a range that reaches zero or below is
    // moved additively whatever its scale.
    const bool exponential =
        d != nullptr && d->min > 0.0f && (d->scale == ControlScale::Exponential || d->scale == ControlScale::Ratio);
    // At full amount, three octaves multiply the value by 8; the additive default below moves it
    // by half its range.
    if (exponential)
        return {id, RelativeMode::Exponential, 3.0f};
    return {id, RelativeMode::Additive, 0.5f};
}

bool HoldsTarget(const RelativeMacro& macro, ControlId id)
{
    for (const MacroTarget& target : macro.target)
        if (target.control == id)
            return true;
    return false;
}

} // namespace

bool AddMacroTarget(RelativeMacro& macro, ControlId id)
{
    if (!IsMacroTargetable(id))
        return false;
    // Tested before looking for room, so a full macro still reports success for a control it
    // holds, whose mode and depth stay as they are.
    if (HoldsTarget(macro, id))
        return true;
    // Free entries can lie between used ones, because sanitising empties an entry without closing
    // the gap.
    for (MacroTarget& target : macro.target) {
        if (target.control == kNoControl) {
            target = DefaultTarget(id);
            return true;
        }
    }
    return false;
}

int CreateRelativeMacro(Patch& patch, std::span<const ControlId> ids, std::string_view name)
{
    if (ids.empty() || ids.size() > static_cast<std::size_t>(kMacroTargetCount))
        return -1;
    // The ids are checked before anything is written, which keeps the patch unchanged on failure.
    for (ControlId id : ids)
        if (!IsMacroTargetable(id))
            return -1;
    for (int slot = 0; slot < kMacroCount; ++slot) {
        RelativeMacro& macro = patch.macro[slot];
        if (macro.present)
            continue;
        // Clears leftovers of an earlier macro and zeroes the name, so at most 47 copied bytes
        // stay terminated.
        macro = RelativeMacro{};
        macro.present = true;
        if (const std::size_t length = core::Utf8PrefixLength(name, kMacroNameBytes - 1); length > 0)
            std::memcpy(macro.name, name.data(), length);
        for (ControlId id : ids)
            AddMacroTarget(macro, id); // a repeated control is already a target
        return slot;
    }
    return -1;
}

float ApplyMacroOffsets(const Patch& patch, ControlId id, float base)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (d == nullptr || IsMacroControl(id))
        return base;
    float x = base;
    // Each macro works on the clamped result of the one before, so order counts: in a range of
    // 0..1, 0.8 with +0.5 and then -0.5 gives 1.0 and then 0.5, not 0.8.
    for (const RelativeMacro& macro : patch.macro) {
        if (!macro.present || macro.amount == 0.0f) // a NaN amount still clamps and rounds
            continue;
        const MacroTarget* target = nullptr;
        for (const MacroTarget& t : macro.target) {
            if (t.control == id) {
                target = &t;
                break;
            }
        }
        if (target == nullptr)
            continue;
        const float a = GuardedClamp(macro.amount, -1.0f, 1.0f, 0.0f);
        const float depth = GuardedClamp(target->depth, -kMaxDepth, kMaxDepth, 0.0f);
        // Exponential depth 3 at amount -1 takes 1000 to 125; additive depth 0.5 at amount 1 adds
        // 1 in a range of 0..2.
        float next = target->mode != RelativeMode::Exponential ? x + depth * a * (d->max - d->min)
                                                               : x * std::exp2(depth * a);
        if (next > d->max)
            next = d->max;
        else if (next < d->min)
            next = d->min;
        // Rounding per macro loses small moves: 3 plus 0.4 is 3 again before the next macro
        // starts.
        if (d->scale == ControlScale::Stepped)
            next = std::round(next);
        x = next;
    }
    return x;
}

void ApplyRelativeMacros(Patch& patch)
{
    // Marking gives each control one write. ApplyMacroOffsets already covers all macros, so a
    // write per macro would count shared targets twice.
    bool marked[kControlCount] = {};
    bool any = false;
    for (const RelativeMacro& macro : patch.macro) {
        if (!macro.present || macro.amount == 0.0f)
            continue;
        for (const MacroTarget& target : macro.target)
            if (IsMacroTargetable(target.control))
                marked[target.control] = any = true;
    }
    for (int i = any ? 0 : kControlCount; i < kControlCount; ++i) {
        if (!marked[i])
            continue;
        const ControlId id = static_cast<ControlId>(i);
        SetControlValue(patch, id, ApplyMacroOffsets(patch, id, GetControlValue(patch, id)));
    }
}

void SanitizeRelativeMacros(Patch& patch)
{
    for (RelativeMacro& macro : patch.macro) {
        macro.name[kMacroNameBytes - 1] = '\0';
        macro.amount = GuardedClamp(macro.amount, -1.0f, 1.0f, 0.0f);
        // Reset for each macro: a control may be targeted by several macros, but once within each,
        // where the first entry stays.
        bool seen[kControlCount] = {};
        for (MacroTarget& target : macro.target) {
            // The targetable test must come first, as it guards the array index.
            if (!IsMacroTargetable(target.control) || seen[target.control]) {
                target = MacroTarget{};
                continue;
            }
            seen[target.control] = true;
            if (target.mode != RelativeMode::Exponential && target.mode != RelativeMode::Additive)
                target.mode = RelativeMode::Additive;
            target.depth = GuardedClamp(target.depth, -kMaxDepth, kMaxDepth, 0.0f);
        }
    }
}

} // namespace kestrune::dsp
