#pragma once
#include "model/ControlDice.h"
#include "model/ControlId.h"
#include "model/LockPanels.h"
#include "model/Patch.h"

#include <cstdint>
#include <vector>

// The dice of the lock panels and of one rhythm lane. Each roll takes a patch and a 64-bit
// seed and returns a new patch; the same inputs always give the same result.
namespace kestrune::dsp {

// Every control 0..225 that the panel stands for, ascending.
std::vector<ControlId> ControlsOfLockPanel(LockPanel panel);

// Whether the panel's dice may change anything: the panel is not locked, and it holds
// something a roll may change.
bool CanRandomizePanel(const Patch& patch, LockPanel panel);

// Engine routes (0), modulation (1), step sequence (2), chord pads (3) and the whole sound (4)
// each have their own roll; every other panel rolls its controls as a group.
Patch RandomizePanel(const Patch& patch, LockPanel panel, std::uint64_t seed);

// New direction, octaves, gate, swing and steps for one rhythm lane; a lane outside 0..31 or
// not present is first added as a note lane in the first free slot.
Patch RandomizeRhythmLane(const Patch& patch, int lane, std::uint64_t seed);

} // namespace kestrune::dsp
