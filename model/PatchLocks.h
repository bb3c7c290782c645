#pragma once
#include "model/ControlId.h"
#include "model/SourceLayer.h"

namespace kestrune::dsp {

inline constexpr int kLockPanelCount = 22;

// Flags protecting parts of a sound from randomise, mutate and the dice (keys lock.*).
struct PatchLocks {
    bool panel[kLockPanelCount] = {};
    bool control[kControlCount] = {};
    bool source[kSourceSlotCount] = {};
    bool filter[kSourceSlotCount] = {};
    bool shape[kSourceSlotCount] = {};
    bool mix[kSourceSlotCount] = {};
    bool space = false;
    bool motion = false;
    bool voice = false;
    bool bus_filter = false;
    bool mixer = false;
};

// Release-stage switches of the amplitude envelopes. While `assigned` is false
// every reader derives the six flags from the envelopes.
struct ReleaseStages {
    bool env = false;
    bool source[kSourceSlotCount] = {};
    bool assigned = false;
};

} // namespace kestrune::dsp
