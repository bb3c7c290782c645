#pragma once
#include "model/HostPatch.h"

#include <cstddef>

// Conversions between a host parameter's plain and normalised (0..1) values, and reading and
// writing a parameter's value in a HostPatch. Pure, allocation free: the audio thread applies
// all 251 values to every new engine patch.
namespace kestrune::plugin {

// 0..1 for `plain`, snapped to an integer step for discrete parameters; 0 for retired
// controls and indices beyond 250.
float HostValueToNormalized(std::size_t index, float plain);
// The plain value at normalised position `normalized` (clamped to 0..1, NaN reads as 0).
float NormalizedToHostValue(std::size_t index, float normalized);
// Snaps a normalised value to one the parameter can hold.
float SnapHostValue(std::size_t index, float normalized);

// The normalised value parameter `index` has in `patch`.
float ReadHostParameter(const dsp::HostPatch& patch, std::size_t index);
// Stores the parameter's value into `patch`. Writing the architecture repairs the whole
// patch (SanitizePatch); retired parameters write nothing.
void WriteHostParameter(dsp::HostPatch& patch, std::size_t index, float normalized);

} // namespace kestrune::plugin
