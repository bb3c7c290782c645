#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

#include <cstdint>
#include <span>

namespace kestrune::dsp {

// How a normalised position maps to a control value.
enum class ControlScale : std::uint8_t { Linear = 0, Exponential = 1, Stepped = 2, Ratio = 3, Fine = 4 };

// One live control: constant data shared by every thread.
struct ControlDescriptor {
    ControlId id;
    const char* name;
    const char* section;
    float min;
    float max;
    float defaultValue; // the double-click value of the editors
    ControlScale scale;
    const char* unit;
    float dragScale;
    bool modulatable;
};

// A page of controls as the inspector shows it (0..23).
using ControlSurface = std::uint8_t;
inline constexpr int kControlSurfaceCount = 24;

const ControlDescriptor* FindControlDescriptor(ControlId id);
bool IsRetiredControl(ControlId id);
// Whether a control moves on a logarithmic scale (exponential and ratio controls above 0).
bool UsesExponentialMapping(const ControlDescriptor& d);
float NormalizedToValue(ControlId id, float position);
float ValueToNormalized(ControlId id, float value);
std::span<const ControlDescriptor> ControlsOfSurface(ControlSurface surface);
const char* ControlSurfaceTitle(ControlSurface surface); // empty for 8, 15 and > 23
bool IsLevelControl(ControlId id);
ControlSurface ShapeSurfaceFor(std::uint8_t slot);
ControlSurface EngineSurfaceFor(Architecture architecture);

// A control a relative macro may move: it has a descriptor and is not a macro control.
bool IsMacroTargetable(ControlId id);

} // namespace kestrune::dsp
