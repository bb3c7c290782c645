#pragma once
#include "engine/ExpressionInputs.h"
#include "model/ControlId.h"
#include "model/Modulation.h"

#include <cstdint>

namespace kestrune::dsp {

// A running shape expression's start as the editors see it: how long ago it began.
struct SnapshotRouteTrigger {
    float base_value = 0.0f;
    double seconds = 0.0; // since capture
    double beats = 0.0;
    std::uint64_t program_hash = 0;
    bool valid = false;
};

// Every control's value as stored and as it sounds now, with the inputs the modulation routes
// read, for the editors' modulation rings, matrix and expression preview.
struct VisualSnapshot {
    float patch_values[kControlCount] = {};
    float live_values[kControlCount] = {};
    float controllers[128] = {};
    ExpressionInputs voice_inputs;  // as the newest voice sees them
    ExpressionInputs global_inputs; // the engine's inputs for master-bus routes
    SnapshotRouteTrigger route_triggers[kModulationRouteCount] = {};
    float tempo = 120.0f;
    std::uint8_t note = 0; // of the newest voice
    bool has_voice = false;
};

void ClearVisualSnapshot(VisualSnapshot& snapshot);

} // namespace kestrune::dsp
