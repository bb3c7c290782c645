#pragma once
#include "engine/ExpressionInputs.h"
#include "engine/dsp/NoiseSource.h"
#include "engine/synth/RoutePlan.h"
#include "engine/synth/RouteTrigger.h"
#include "model/ControlTable.h"
#include "model/Patch.h"

#include <cstdint>

namespace kestrune::dsp {

// The new value of a route's destination, in control units, from the route's shaped output v:
// add and absolute routes move the normalised position, transform and shape expressions set
// the value (around the captured start when `trigger` is given). The control tick runs the same
// rule from its plan.
float RouteTargetValue(const ModulationRoute& route, const ControlDescriptor& descriptor, const Patch& target, float v,
                       bool bipolar, const RouteTrigger* trigger);

// What a route sends to the expressions that read it with `sent`: its signed output after curve,
// slew and depth, before bias; for transform and shape routes the normalised move it made.
float RouteOutputValue(const ModulationRoute& route, ControlId destination, float v, bool bipolar, float before,
                       float after);

// The 24 `sent` values: each route's latest output from the side that evaluates it.
void CollectRouteOutputs(const Patch& working, const float* voiceOutputs, const float* engineOutputs, float* sent);

// The live values one side (the engine or a voice) gives its routes in one control tick. The
// note and LFO values, the tempo and the sent outputs are kept in `values`, as expressions read
// them (LFOs already shaped and scaled by depth, timbre raw); each expression route fills in its
// own inputs there as it runs.
struct RouteTickInputs {
    RouteTickInputs() = default;
    // With `sent` left unset, for a side that collects it whenever its routes read it.
    explicit RouteTickInputs(ExpressionInputs::SentLeftUnset unset) noexcept : values(unset) {}

    ExpressionInputs values;
    const float* controllers = nullptr;
    NoiseSource* random = nullptr;
    double nowSeconds = 0.0; // the side's clock, for shapes with a captured start
    double nowBeats = 0.0;
    // The engine evaluates the master-bus routes and its expressions always see the destination's
    // range; a voice evaluates every other route.
    bool engineSide = false;
};

// Resolves the listed routes (ascending indices) that the side evaluates against the working
// patch, in list order: enabled routes onto a live control of the side's own (the engine's
// master bus or a voice's).
void BuildRoutePlan(const Patch& working, const std::uint64_t* routes, std::uint64_t count, bool engineSide,
                    RoutePlan& plan);

// The routes one side evaluates and their state from tick to tick.
struct RouteTickState {
    RoutePlan* plan = nullptr; // built from the working patch the tick runs on
    float* slewStates = nullptr;
    const float* slewCoefficients = nullptr;
    float* outputs = nullptr;
    const RouteTrigger* triggers = nullptr;
    // Shared with the other voices of the engine (or null: nothing shared), under the generation of
    // the working patch the plan was built from (0: nothing shared).
    RouteShare* share = nullptr;
    std::uint64_t generation = 0;
    std::uint32_t tick = 0; // the side's tick count: which of the share's slots the tick uses
};

// One control tick of modulation routes into `target`: each destination starts from the working
// patch's value at its first touch in the tick (recorded in `touched`, 226 flags, unless it is
// null), so routes on one control combine in list order and nothing accumulates across ticks. The plan must come from
// the same working patch. Each expression route sets its own fields of inputs.values (x, time,
// range, target; random and cc when its program reads them) before it runs, and draws one random
// value either way. Gives the number of destinations the tick left with other bits than it found
// them (and adds it to the plan's change count): 0 when every value stayed as it was.
std::uint32_t RunModulationRoutes(const Patch& working, Patch& target, const RouteTickState& state,
                                  RouteTickInputs& inputs, bool* touched);

} // namespace kestrune::dsp
