#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstdint>
#include <span>

// The dice and LOCK buttons of a group of controls. A roll replaces the unlocked controls of
// the group by seeded new values and leaves the rest of the sound alone; the same patch and
// seed always give the same result.
namespace kestrune::dsp {

using ControlList = std::span<const ControlId>;

// A control with a descriptor whose maximum lies above its minimum.
bool IsRangedControl(ControlId id);
bool HasRangedControl(ControlList controls);
// The list has a ranged control and every ranged control is locked.
bool IsGroupLocked(const Patch& patch, ControlList controls);
// Unlocks the own flags of every ranged control when the group is locked, else locks every
// ranged control that is not yet locked. Controls that are not ranged are never touched.
Patch ToggleGroupLock(const Patch& patch, ControlList controls);

// Ranged, unlocked and free of the tempo; a macro control also needs its macro present with
// none of its targets locked.
bool CanRandomizeControl(const Patch& patch, ControlId id);

// The control moved by up to 0.18 of its normalised range by a hash of seed and id, reflected
// at the ends. A stepped control that would stay put moves one step instead when it can.
float JitterControlValue(const Patch& patch, ControlId id, std::uint64_t seed);

// New values for the group's unlocked controls: taken from a mutation of the whole sound
// where the mutator moves them, otherwise jittered. When that changes nothing, the first
// control that may change is jittered, so a roll changes something when it can.
Patch RandomizeControlGroup(const Patch& patch, ControlList controls, std::uint64_t seed);

} // namespace kestrune::dsp
