/*
 * Answers whether a control is protected by trying each kind of lock in turn, from the whole sound
 * down to the section locks, and stops at the first that applies. The helpers read only the lock
 * flags and the macro records, so a query changes nothing. LockFlagFor is the writing side: it
 * maps a section button to the flag that these tests read.
 */
#include "model/Locks.h"

#include "model/ControlTable.h"
#include "model/SlotControls.h"

namespace kestrune::dsp {
namespace {

bool AnyOf(const bool (&flags)[kSourceSlotCount])
{
    for (bool f : flags)
        if (f)
            return true;
    return false;
}

// A macro protects its targets only while its own control is flagged and the macro is present; the
// flag alone is not enough.
bool LockedByMacro(const Patch& patch, ControlId id)
{
    for (int m = 0; m < kMacroCount; ++m) {
        const RelativeMacro& macro = patch.macro[m];
        if (!patch.lock.control[kFirstMacroControl + m] || !macro.present)
            continue;
        for (const MacroTarget& target : macro.target)
            if (target.control == id)
                return true;
    }
    return false;
}

// A slot's level and hybrid weight protect each other.
bool LockedWithPartner(const PatchLocks& lock, int id)
{
    // Reads the two raw flags only, so a level held through a panel or a macro does not pass its
    // protection on to the weight.
    for (const int slot : kSlotsWithControls) {
        const SlotControls& pair = ControlsOfSlot(slot);
        if ((id == pair.level || id == pair.weight) && (lock.control[pair.level] || lock.control[pair.weight]))
            return true;
    }
    return false;
}

bool LockedBySection(const PatchLocks& lock, int id)
{
    const bool mixerOr4 = lock.mixer || lock.mix[kSlotWavetable];
    if (InRange(id, 2, 8) || InRange(id, 158, 164))
        return lock.source[kSlotSubtractive];
    if (InRange(id, 9, 13))
        return lock.bus_filter;
    // The patch-wide envelope follows the shape lock of any slot, because carrying over one slot's
    // shape also carries this envelope.
    if (InRange(id, 14, 17))
        return lock.voice || AnyOf(lock.shape);
    if (InRange(id, 18, 57) || InRange(id, 198, 201))
        return lock.source[kSlotFm];
    if (InRange(id, 58, 62))
        return lock.source[kSlotAdditive];
    for (const int slot : kSlotsWithControls) {
        const SlotControls& c = ControlsOfSlot(slot);
        const bool mix = lock.mixer || lock.mix[slot];
        if (id == c.weight || id == c.level || id == c.tone)
            return mix;
        if (id == c.drive)
            return mix || lock.filter[slot];
        if (id == c.delaySend || id == c.reverbSend)
            return mix || lock.space;
        if (id == c.vibratoRate || id == c.vibratoDepth)
            return lock.motion || lock.source[slot];
        if (!IsShapeControlOfSlot(slot, id))
            continue;
        // Offset within the slot's block of shape controls: the amp envelope comes first, then the
        // filter envelope is picked out, and what remains belongs to the filter alone.
        const int k = id - c.shape;
        if (k <= kShapeAmpRelease)
            return lock.shape[slot];
        if (k >= kShapeFilterAttack && k <= kShapeFilterRelease)
            return lock.filter[slot] || lock.shape[slot];
        return lock.filter[slot]; // cutoff, resonance, filter amount
    }
    if (InRange(id, 137, 140))
        return lock.voice;
    if (InRange(id, 141, 153) || id == 176 || id == 185 || InRange(id, 194, 197))
        return lock.space;
    if (InRange(id, 154, 157))
        return lock.motion;
    switch (id) {
    case 202: case 203: case 225: return lock.source[kSlotWavetable];
    case 223: return mixerOr4;
    case 224: return lock.filter[kSlotWavetable];
    default: return false; // the macro controls
    }
}

} // namespace

bool IsControlLocked(const Patch& patch, ControlId id)
{
    // This has to stay first: it turns away ids without a descriptor before the id is used as an
    // index into lock.control.
    if (FindControlDescriptor(id) == nullptr)
        return false;
    const PatchLocks& lock = patch.lock;
    if (lock.panel[kPanelWholeSound] || lock.control[id])
        return true;
    for (LockPanel p = 0; p < kLockPanelCount; ++p)
        if (lock.panel[p] && PanelCoversControl(p, id))
            return true;
    if (LockedByMacro(patch, id))
        return true;
    // Control 0 belongs to no single slot, so a mix lock on any slot protects it.
    if (id == 0)
        return lock.mixer || AnyOf(lock.mix);
    if (id == 1)
        return lock.voice;
    if (LockedWithPartner(lock, id))
        return true;
    return LockedBySection(lock, id);
}

// The reference points into the patch and is valid only as long as the patch is. Space, motion and
// the bus filter have one flag each, so the slot is ignored for them.
bool& LockFlagFor(Patch& patch, std::uint8_t slot, std::uint8_t kind, bool busFilter)
{
    PatchLocks& lock = patch.lock;
    if (kind == kLockKindFilter && busFilter)
        return lock.bus_filter;
    const int s = slot > kSlotWavetable ? kSlotWavetable : slot;
    switch (kind) {
    case kLockKindSource: return lock.source[s];
    case kLockKindFilter: return lock.filter[s];
    case kLockKindShape: return lock.shape[s];
    case kLockKindSpace: return lock.space;
    case kLockKindMotion: return lock.motion;
    default: return lock.mix[s];
    }
}

} // namespace kestrune::dsp
