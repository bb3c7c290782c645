/*
 * Answers which controls belong to a lock panel and whether a panel is locked. Coverage is a fixed
 * mapping from panel to control ids, and panels may overlap. Lock state is read from the patch's
 * panel flags and its motion, space and mixer switches, where a wider lock also holds the narrower
 * panels inside it. Nothing here changes the patch.
 */
#include "model/LockPanels.h"

#include "model/ControlTable.h"
#include "model/SlotControls.h"

#include <algorithm>
#include <initializer_list>

namespace kestrune::dsp {
namespace {

bool IsOneOf(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A source's envelope and filter controls, vibrato and mix strip (slots 0..2).
bool InSlotSet(int slot, int id) { return IsLayerControlOfSlot(slot, id); }

// A mix strip: weight, level, layer cutoff and sends.
bool InStrip(int slot, int id)
{
    const SlotControls& c = ControlsOfSlot(slot);
    return IsOneOf(id, {c.weight, c.level, ShapeControlOfSlot(slot, kShapeCutoff), c.delaySend, c.reverbSend});
}

// One id can belong to several panels: 185 is in the whole sound, effects, output levels and
// color. Ids are written as numbers, so renumbering the controls means revising these ranges.
bool CoversLiveControl(LockPanel panel, int id)
{
    switch (panel) {
    case kPanelModulation: return InRange(id, 154, 157);
    case kPanelKeyboard: return id == 1;
    case kPanelWholeSound:
        return id == 0 || id == 1 || InRange(id, 9, 17) || IsOneOf(id, {141, 142, 176, 185}) || InRange(id, 194, 197);
    case kPanelAllMixStrips:
        for (LockPanel strip : kStripPanelOfSlot)
            if (CoversLiveControl(strip, id))
                return true;
        return CoversLiveControl(kPanelOutputLevels, id);
    case kPanelEffects: return InRange(id, 141, 153) || id == 176 || id == 185;
    case kPanelSubtractiveSource: return InRange(id, 2, 8) || InRange(id, 158, 164) || InSlotSet(0, id);
    case kPanelFmSource: return InRange(id, 18, 57) || InRange(id, 198, 201) || InSlotSet(1, id);
    case kPanelAdditiveSource: return InRange(id, 58, 62) || InSlotSet(2, id);
    case kPanelSubtractiveStrip: return InStrip(kSlotSubtractive, id);
    case kPanelFmStrip: return InStrip(kSlotFm, id);
    case kPanelAdditiveStrip: return InStrip(kSlotAdditive, id);
    case kPanelOutputLevels: return IsOneOf(id, {0, 146, 149, 185, 194});
    case kPanelColor: return IsOneOf(id, {141, 142, 176, 185});
    case kPanelChorus: return InRange(id, 143, 145);
    case kPanelDelay: return InRange(id, 146, 148);
    case kPanelReverb: return InRange(id, 149, 153);
    case kPanelWavetableSource: return InRange(id, 202, 225);
    case kPanelWavetableStrip: return InStrip(kSlotWavetable, id) || IsOneOf(id, {223, 224}); // + the switches
    default: return false; // engine routes, step sequence, the two unused panels
    }
}

} // namespace

bool PanelCoversControl(LockPanel panel, ControlId id)
{
    // Ids without a descriptor are refused first, even when they fall inside a range below.
    return FindControlDescriptor(id) != nullptr && CoversLiveControl(panel, id);
}

// Tells whether a wider lock holds the panel; the panel's own flag is not consulted. With only the
// effects flag set, this is true for the delay panel but false for the effects panel.
bool IsPanelLocked(const Patch& patch, LockPanel panel)
{
    const PatchLocks& lock = patch.lock;
    // The range test must precede any indexing by panel. Nothing is wider than the whole sound, so
    // it is never locked from outside.
    if (panel >= kLockPanelCount || panel == kPanelWholeSound)
        return false;
    if (lock.panel[kPanelWholeSound])
        return true;
    if (panel <= kPanelKeyboard && lock.motion)
        return true;
    if (panel >= kPanelColor && panel <= kPanelReverb)
        return lock.space || lock.panel[kPanelEffects];
    // Handled apart from the other strips because the subtraction used for them does not apply
    // here.
    if (panel == kPanelWavetableStrip)
        return lock.mixer || lock.panel[kPanelAllMixStrips] || lock.panel[kPanelWavetableSource];
    if (panel >= kPanelSubtractiveStrip && panel <= kPanelOutputLevels) {
        if (lock.mixer || lock.panel[kPanelAllMixStrips])
            return true;
        // Output levels have no source panel, so they must leave before the subtraction.
        if (panel == kPanelOutputLevels)
            return false;
        // Relies on the first three strips following their sources in the same order, four places
        // later.
        return lock.panel[panel - 4]; // the strip's own source panel
    }
    if (panel == kPanelEffects)
        return lock.space;
    if (panel == kPanelAllMixStrips)
        return lock.mixer;
    return false;
}

bool IsPanelHeld(const Patch& patch, LockPanel panel)
{
    // Adds the panel's own flag to the wider locks; the range test guards the array index.
    return panel < kLockPanelCount && (patch.lock.panel[panel] || IsPanelLocked(patch, panel));
}

} // namespace kestrune::dsp
