#pragma once
#include "model/ControlId.h"

#include <cstdint>

namespace kestrune::dsp {

// The captured start of a shape expression on one modulation route: the target control's value
// and the owner's clock when the shape began. A shape keeps running while its program text and
// destination stay the same.
struct RouteTrigger {
    float base_value = 0.0f; // control units
    double seconds = 0.0;
    double beats = 0.0;
    std::uint64_t program_hash = 0;
    ControlId destination = kNoControl;
    bool valid = false;
};

} // namespace kestrune::dsp
