/*
 * Turns a handle kind into control ids by fixed offsets, and a drag into normalised writes. A
 * group handle is first looked up as a macro whose targets equal the built list; if one is found,
 * the macro's control stands for the whole group, otherwise the layers' own controls are used. A
 * drag reads its start positions, present sources and macro match from the reference patch and
 * writes to the target, so calls within one drag do not add up.
 */
#include "model/RelativeGroups.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EditControl.h"
#include "model/SlotControls.h"
#include "model/SourceLayerEdits.h"

#include <cmath>

namespace kestrune::dsp {
namespace {

// Slot numbers, not positions in a list: slot 3 takes no part in groups.
constexpr int kGroupedSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};
constexpr ControlId kWidthControl = 139;
constexpr ControlId kFmOperatorAttack[kFmOperatorCount] = {21, 28, 35, 42};
// Total offset above which a drag counts as movement, so that a cutoff handle at rest does not
// switch the layer's filter on.
constexpr float kNoDrag = 0.000001f;

constexpr const char* kLabels[kRelativeGroupKindCount] = {
    "ALL ATTACKS", "ALL SUSTAINS", "ALL TAILS", "WIDTH", "ALL CUTOFFS"};
// Offsets from an ATTACK control to the member of the envelope groups.
constexpr int kEnvelopeOffset[3] = {0, 2, 3};
// Offsets from a layer cutoff to its filter-envelope member of the envelope groups.
constexpr int kFilterEnvelopeOffset[3] = {2, 4, 5};
// Shared-envelope controls of the envelope groups.
constexpr ControlId kSharedEnvelope[3] = {14, 16, 17};

ControlId EnvelopeBase(int slot)
{
    return slot >= 0 && slot < kSourceSlotCount ? ShapeControlOfSlot(slot, kShapeAmpAttack) : kNoControl;
}

ControlId LayerCutoff(int slot)
{
    return slot >= 0 && slot < kSourceSlotCount ? ShapeControlOfSlot(slot, kShapeCutoff) : kNoControl;
}

bool IsEnvelopeKind(int kind) { return kind >= kGroupAttacks && kind <= kGroupTails; }

// The slot's own member of a group kind other than width.
ControlId LayerMember(int slot, int kind)
{
    if (kind == kGroupCutoffs)
        return LayerCutoff(slot);
    const ControlId base = EnvelopeBase(slot);
    // The offset table has three entries, so kind must be 0..2 here; callers deal with width
    // before they get this far.
    return base == kNoControl ? kNoControl : static_cast<ControlId>(base + kEnvelopeOffset[kind]);
}

void Append(RelativeControlGroup& group, ControlId id)
{
    // Ids beyond the array would be dropped. The largest group, with all four slots present, has 4
    // + 1 + 4 + 4 = 13 ids.
    if (group.count < kMaxGroupControls)
        group.ids[group.count++] = id;
}

bool MacroTargetsExactly(const RelativeMacro& macro, const RelativeControlGroup& group)
{
    int targets = 0;
    for (const MacroTarget& t : macro.target)
        targets += t.control < kControlCount ? 1 : 0;
    // Equal counts plus each group id being found make the two sets equal, in whatever order the
    // macro holds them. A macro with one extra target already fails here.
    if (targets != group.count)
        return false;
    for (int i = 0; i < group.count; ++i) {
        bool held = false;
        for (const MacroTarget& t : macro.target)
            held = held || t.control == group.ids[i];
        if (!held)
            return false;
    }
    return true;
}

void MoveFromReference(Patch& target, const Patch& reference, ControlId id, float delta)
{
    // Starting from the reference makes delta an offset from the start of the drag: calls with 0.1
    // and then 0.2 end 0.2 away, not 0.3.
    SetControlFromNormalized(target, id, ValueToNormalized(id, GetControlValue(reference, id)) + delta);
}

} // namespace

RelativeControlGroup BuildRelativeGroup(const Patch& patch, int kind)
{
    RelativeControlGroup group;
    if (kind < 0 || kind >= kRelativeGroupKindCount)
        return group;
    group.label = kLabels[kind];
    if (kind == kGroupWidth) {
        Append(group, kWidthControl);
        return group;
    }
    for (int slot : kGroupedSlots)
        if (IsSourcePresent(patch, slot))
            Append(group, LayerMember(slot, kind));
    if (kind == kGroupCutoffs) {
        Append(group, kBusCutoffControl);
        return group;
    }
    Append(group, kSharedEnvelope[kind]);
    // Counts from the layer's cutoff id: attacks are at +2, sustains at +4 and tails at +5.
    for (int slot : kGroupedSlots)
        if (IsSourcePresent(patch, slot))
            Append(group, static_cast<ControlId>(LayerCutoff(slot) + kFilterEnvelopeOffset[kind]));
    // For sustains the offset is 2, so the attack ids 21, 28, 35, 42 become 23, 30, 37, 44.
    if (IsSourcePresent(patch, kSlotFm))
        for (ControlId attack : kFmOperatorAttack)
            Append(group, static_cast<ControlId>(attack + kEnvelopeOffset[kind]));
    return group;
}

int FindMacroMatchingGroup(const Patch& patch, const RelativeControlGroup& group)
{
    // The lowest macro index wins when several match.
    for (int m = 0; m < kMacroCount; ++m)
        if (patch.macro[m].present && MacroTargetsExactly(patch.macro[m], group))
            return m;
    return -1;
}

ControlId RelativeGroupControl(const Patch& patch, int slot, bool group, int kind)
{
    // Must come first: kind indexes the label and offset tables further down.
    if (kind < 0 || kind >= kRelativeGroupKindCount)
        return kNoControl;
    if (group) {
        const int m = FindMacroMatchingGroup(patch, BuildRelativeGroup(patch, kind));
        if (m >= 0)
            return static_cast<ControlId>(kFirstMacroControl + m);
    }
    // Width belongs to the whole patch, so the slot plays no part.
    if (kind == kGroupWidth)
        return kWidthControl;
    return LayerMember(slot, kind);
}

void DragRelativeGroup(Patch& target, const Patch& reference, int slot, bool group, int kind, float dx, float dy)
{
    if (kind < 0 || kind >= kRelativeGroupKindCount || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // A dy of -0.2 raises sustains or width by 0.2.
    const float delta = kind == kGroupSustains || kind == kGroupWidth ? -dy : dx;
    if (group) {
        const int m = FindMacroMatchingGroup(reference, BuildRelativeGroup(reference, kind));
        if (m >= 0) {
            // One write replaces the whole group's. For cutoffs this also means that dy is ignored
            // and no layer resonance moves.
            MoveFromReference(target, reference, static_cast<ControlId>(kFirstMacroControl + m), delta);
            return;
        }
    }
    if (kind == kGroupWidth) {
        MoveFromReference(target, reference, kWidthControl, delta);
        return;
    }
    for (int s : kGroupedSlots) {
        // A single handle on an absent source, or on a slot outside the list, writes nothing.
        if ((!group && s != slot) || !IsSourcePresent(reference, s))
            continue;
        MoveFromReference(target, reference, LayerMember(s, kind), delta);
        // Movement on either axis turns the filter on, since its cutoff would otherwise change
        // without effect. The id after a layer's cutoff is its resonance.
        if (kind == kGroupCutoffs && std::fabs(dx) + std::fabs(dy) > kNoDrag) {
            target.mix.engine[s].filter_enabled = true;
            MoveFromReference(target, reference, static_cast<ControlId>(LayerCutoff(s) + 1), -dy);
        }
    }
    // The shared envelope moves once, after the layers, and only for a group handle.
    if (group && IsEnvelopeKind(kind))
        MoveFromReference(target, reference, kSharedEnvelope[kind], delta);
}

} // namespace kestrune::dsp
