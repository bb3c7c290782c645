#pragma once
#include "model/ControlId.h"
#include "model/SourceLayer.h"

namespace kestrune::dsp {

// The controls of one source slot's layer (its mix strip, its eleven PERFORMANCE SHAPE controls,
// its sends and its vibrato); kNoControl throughout for the spare slot 3, which has none.
struct SlotControls {
    ControlId weight = kNoControl; // the hybrid weight
    ControlId level = kNoControl;
    ControlId drive = kNoControl;
    ControlId tone = kNoControl;
    ControlId shape = kNoControl; // the first shape control; the others follow at the offsets below
    ControlId delaySend = kNoControl;
    ControlId reverbSend = kNoControl;
    ControlId vibratoRate = kNoControl;
    ControlId vibratoDepth = kNoControl;
};

// Offsets from SlotControls::shape: amp ADSR, cutoff, resonance, filter ADSR, filter amount.
inline constexpr int kShapeAmpAttack = 0;
inline constexpr int kShapeAmpRelease = 3;
inline constexpr int kShapeCutoff = 4;
inline constexpr int kShapeResonance = 5;
inline constexpr int kShapeFilterAttack = 6;
inline constexpr int kShapeFilterRelease = 9;
inline constexpr int kShapeFilterAmount = 10;
inline constexpr int kShapeControlCount = 11;

inline constexpr SlotControls kSlotControls[kSourceSlotCount] = {
    {69, 73, 77, 81, 85, 129, 133, 186, 187},
    {70, 74, 78, 82, 96, 130, 134, 188, 189},
    {71, 75, 79, 83, 107, 131, 135, 190, 191},
    {},
    {204, 205, 206, 207, 208, 219, 220, 221, 222},
};

// The slots that have layer controls, in slot order.
inline constexpr int kSlotsWithControls[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

// The controls of slot s (0..4).
constexpr const SlotControls& ControlsOfSlot(int slot) { return kSlotControls[slot]; }

// The shape control at `offset` of slot s; kNoControl for the spare slot.
constexpr ControlId ShapeControlOfSlot(int slot, int offset)
{
    const ControlId first = kSlotControls[slot].shape;
    return first == kNoControl ? kNoControl : static_cast<ControlId>(first + offset);
}

// Whether `id` is one of the eleven shape controls of slot s.
constexpr bool IsShapeControlOfSlot(int slot, int id)
{
    const ControlId first = kSlotControls[slot].shape;
    return first != kNoControl && id >= first && id < first + kShapeControlCount;
}

// Whether `id` is any layer control of slot s: weight, mix strip, shape, sends or vibrato.
constexpr bool IsLayerControlOfSlot(int slot, int id)
{
    const SlotControls& c = kSlotControls[slot];
    if (id == kNoControl)
        return false;
    return IsShapeControlOfSlot(slot, id) || id == c.weight || id == c.level || id == c.drive || id == c.tone
        || id == c.delaySend || id == c.reverbSend || id == c.vibratoRate || id == c.vibratoDepth;
}

} // namespace kestrune::dsp
