#pragma once
#include "model/ControlId.h"
#include "model/LockPanels.h"
#include "model/Patch.h"

#include <cstdint>

// What the lock flags of a patch protect from randomize, mutate and the dice.
namespace kestrune::dsp {

// Whether any lock of the patch protects the control: whole sound, the control's own
// flag, a panel, a locked macro moving it, or a section lock. Retired ids and ids
// above 225 are never locked.
bool IsControlLocked(const Patch& patch, ControlId id);

// Kinds of section lock behind a section LOCK button.
inline constexpr std::uint8_t kLockKindSource = 0;
inline constexpr std::uint8_t kLockKindFilter = 1;
inline constexpr std::uint8_t kLockKindShape = 2;
inline constexpr std::uint8_t kLockKindSpace = 3;
inline constexpr std::uint8_t kLockKindMotion = 4;
inline constexpr std::uint8_t kLockKindMix = 5; // and every other value

// The section lock flag of a slot (above 4 counts as 4) and kind; the filter kind with
// `busFilter` set is the filter bus lock whatever the slot.
bool& LockFlagFor(Patch& patch, std::uint8_t slot, std::uint8_t kind, bool busFilter);

} // namespace kestrune::dsp
