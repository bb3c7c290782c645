#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "model/RelativeMacro.h"

#include <span>
#include <string_view>

// Relative macros: each of the eight moves up to 32 controls relative to the values
// stored in the patch. The stored patch keeps the base values; the offsets are applied
// to a copy.
namespace kestrune::dsp {

// Adds one target with the default mode and depth for its control. True when the
// control is (now or already) a target; false for an untargetable control or a full macro.
bool AddMacroTarget(RelativeMacro& macro, ControlId id);

// Fills the first free macro slot from a selection of 1..32 targetable controls and a
// name (cut to 47 bytes on a character boundary). Returns the slot, or -1 with the
// patch unchanged.
int CreateRelativeMacro(Patch& patch, std::span<const ControlId> ids, std::string_view name);

// The value of one control after every macro of the patch, from `base`.
float ApplyMacroOffsets(const Patch& patch, ControlId id, float base);
// Replaces each targeted control's value by its macro-applied value.
void ApplyRelativeMacros(Patch& patch);
// Repairs all eight macros in place.
void SanitizeRelativeMacros(Patch& patch);

} // namespace kestrune::dsp
