/*
 * Defines the plain records for LFOs and modulation routes, whose defaults also serve as the reset
 * state of a route.
 */
#pragma once
#include "model/ControlId.h"
#include "model/ExpressionProgram.h"
#include "model/PatchEnums.h"

#include <cstddef>
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kLfoCount = 2;
inline constexpr int kModulationRouteCount = 24;

// One LFO (keys mod.lfo1.*, mod.lfo2.*).
struct LfoParams {
    float rate = 1.0f;
    float depth = 1.0f;
    float phase = 0.0f; // start phase in cycles, 0..1
    LfoShape shape = LfoShape::Sine;
};

// One modulation route (keys mod.route<r>.*).
struct ModulationRoute {
    bool enabled = false;
    ModSourceKind source = ModSourceKind::Lfo1;
    ControlId destination = 9;
    ModMode mode = ModMode::Add;
    ModCurve curve = ModCurve::Linear;
    // AssignMidiCcRoute keeps this within 0 to 119.
    std::uint8_t cc = 1;
    float depth = 0.25f;
    float bias = 0.0f;
    float slew = 0.0f; // seconds
    ExpressionProgram expression = {};
    // At 0 the dice also roll a new slew; any other value makes them leave slew alone.
    std::uint8_t slew_division = 0;
    // Keeps the dice off the route, even while it is unused.
    bool random_locked = false;
    bool bypassed = false;
};

void DefaultConstructModulationRoutes(ModulationRoute* first, std::size_t count);

} // namespace kestrune::dsp
