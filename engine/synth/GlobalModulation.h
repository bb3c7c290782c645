#pragma once
#include "engine/ExpressionInputs.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/synth/RoutePlan.h"
#include "engine/synth/RouteTrigger.h"
#include "model/Modulation.h"

#include <cstdint>

namespace kestrune::dsp {

// The engine's side of the modulation routes: routes onto master-bus controls, evaluated once
// for the whole engine every 16 output samples, with their own LFO phases, clock and triggers.
struct GlobalModulationState {
    RouteTrigger triggers[kModulationRouteCount] = {};
    float slew_states[kModulationRouteCount] = {};
    float slew_coefficients[kModulationRouteCount] = {};
    std::uint64_t routes[kModulationRouteCount] = {}; // ascending route indices
    std::uint64_t route_count = 0;
    RoutePlan plan; // the routes resolved against the working patch
    float lfo_phases[kLfoCount] = {};
    float route_outputs[kModulationRouteCount] = {}; // 0 for routes that are not global
    ExpressionInputs inputs;
    NoiseSource random; // never reseeded
    double next_seconds = 0.0; // engine time at the next tick
    double next_beats = 0.0;
    double seconds = 0.0; // engine time of the current tick
    double beats = 0.0;
    std::uint32_t control_counter = 0;
    bool has_global_routes = false;
};

} // namespace kestrune::dsp
