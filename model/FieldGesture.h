#pragma once
#include "model/Patch.h"

#include <cstdint>

// Sound-field gestures: one drag step pushes the whole sound in a perceptual direction,
// meaning different parameters for different architectures. The last four forces mirror
// the first four.
namespace kestrune::dsp {

enum class PerceptualForce : std::uint8_t {
    Bright = 0, Wild = 1, Wide = 2, Deep = 3, Dark = 4, Clean = 5, Focused = 6, Dry = 7
};
inline constexpr int kPerceptualForceCount = 8;

// "BRIGHT", "WILD", ...; the empty text for a value above 7.
const char* PerceptualForceLabel(PerceptualForce force);

// Applies one step of `amount` (limited to -1..1; not a number counts as 0) and sanitises
// the patch, except that CLEAN lowers the saturation after its sanitised WILD step. A force
// above 7 only sanitises.
void ApplyFieldGesture(Patch& patch, PerceptualForce force, float amount);

} // namespace kestrune::dsp
