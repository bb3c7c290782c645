#pragma once
#include "engine/ExpressionEvaluator.h"
#include "model/ControlId.h"
#include "model/ControlMapping.h"
#include "model/Modulation.h"
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

// A control's normalised position kept with the bits of the value it was computed from, for
// values that stay put from tick to tick (a captured start, a working-patch value).
struct PositionCache {
    std::uint32_t key = 0;
    float position = 0.0f;
    bool valid = false;
};

// The last result of a route, with the bits of its shaped source value and of the destination's
// value before it that it came from: for sources that hold still (velocity, key, a controller, a
// settled shape) the tick reuses it instead of converting again. `output` is what the route sent.
struct RouteMemo {
    std::uint32_t source = 0;
    std::uint32_t before = 0;
    std::uint32_t start = 0; // a shape's captured start (when `started`)
    float after = 0.0f;
    float output = 0.0f;
    bool started = false;
    bool valid = false;
};

// Where a route's source value comes from in a tick.
enum class RouteFetch : std::uint8_t {
    Held,       // a value held through the tick (envelope, LFOs, velocity, key, pressure, timbre)
    Random,     // a new draw of the side's noise
    Controller, // the route's MIDI controller
    Expression, // the route's expression, run on the tick's inputs
    None,       // no source: 0
};

// How a route's value reaches its destination.
enum class RouteApply : std::uint8_t {
    Move,     // add and absolute routes onto a float field: move the normalised position
    SetValue, // transform and shape expressions onto a float field: set the value
    ById,     // a destination that is not a plain float: read and written through its id
};

// One modulation route resolved against the working patch when its side's route list is built:
// where its value comes from and how it lands, the destination's mapping and field, and the
// destination's value and position before any route of the tick moves it. The tick then neither
// searches tables nor converts that value again; everything here follows from the working patch
// alone.
struct RouteStep {
    RouteFetch fetch = RouteFetch::None;
    RouteApply apply = RouteApply::ById;
    std::uint8_t held = 0; // the held source, for RouteFetch::Held
    std::uint8_t cc = 0;
    std::uint8_t index = 0; // in the route matrix
    ModCurve curve = ModCurve::Linear;
    bool firstTouch = false; // the first route of the list onto its destination
    bool setsValue = false;  // a transform or shape expression: sets the value, no curve
    bool absolute = false;
    bool halfShift = false;  // an absolute route of a bipolar source: v * 0.5 + 0.5
    bool slew = false;
    bool hasOscillator = false;
    ControlId destination = kNoControl;
    std::int32_t fieldOffset = -1; // the destination's float in a Patch, or -1: read and written by id
    const ControlMapping* mapping = nullptr;
    float depth = 0.0f;
    float bias = 0.0f;
    float baseValue = 0.0f;      // the destination in the working patch
    float baseNormalized = 0.0f; // its position
    RouteMemo last;
    PositionCache start;      // position of a shape's captured start
    ExpressionRun expression; // what the expression keeps from tick to tick
};

// The routes one side (a voice or the engine) evaluates, in list order.
struct RoutePlan {
    RouteStep steps[kModulationRouteCount] = {};
    std::uint32_t count = 0;
    bool readsSent = false; // some expression reads another route's output
    // The destinations the routes touch, each once, in list order.
    ControlId touched[kModulationRouteCount] = {};
    std::uint32_t touchedCount = 0;
};

} // namespace kestrune::dsp
