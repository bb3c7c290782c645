#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

#include <cstddef>

namespace kestrune::dsp {

inline constexpr int kMacroCount = 8;
inline constexpr int kMacroTargetCount = 32;
inline constexpr int kMacroNameBytes = 48; // at most 47 bytes of UTF-8

struct MacroTarget {
    ControlId control = kNoControl;
    RelativeMode mode = RelativeMode::Additive;
    float depth = 0.5f;
};

// One of the eight macros (keys macro.<i>.*); its amount is ControlId 177 + i.
struct RelativeMacro {
    bool present = false;
    char name[kMacroNameBytes] = {};
    float amount = 0.0f;
    MacroTarget target[kMacroTargetCount] = {};
};

void DefaultConstructRelativeMacros(RelativeMacro* first, std::size_t count);

} // namespace kestrune::dsp
