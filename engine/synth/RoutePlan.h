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

// The last value a route that moves the position gave its destination, with the bits of the
// shaped source value and of the destination's value before it that it came from.
struct RouteMemo {
    std::uint32_t source = 0;
    std::uint32_t before = 0;
    float after = 0.0f;
    bool valid = false;
};

// The last value a transform or shape route set, with the bits it came from: the source value,
// the captured start (when there is one) and the destination's value before it.
struct ShapeMemo {
    std::uint32_t source = 0;
    std::uint32_t start = 0;
    std::uint32_t before = 0;
    float after = 0.0f;
    float output = 0.0f;
    bool started = false; // a captured start was part of the key
    bool atBase = false;
    bool valid = false;
};

// One modulation route resolved against the working patch when its side's route list is built:
// the destination's mapping and field, the route's flags, and the destination's value and
// position before any route of the tick moves it. The tick then neither searches tables nor
// converts that value again; everything here follows from the working patch alone.
struct RouteStep {
    const ControlMapping* mapping = nullptr;
    std::int32_t fieldOffset = -1; // the destination's float in a Patch, or -1: read and written by id
    ControlId destination = kNoControl;
    std::uint8_t index = 0; // in the route matrix
    ModSourceKind source = ModSourceKind::Lfo1;
    ModCurve curve = ModCurve::Linear;
    std::uint8_t cc = 0;
    bool firstTouch = false; // the first route of the list onto its destination
    bool lastTouch = false;  // the last one: what it leaves is the tick's value of the destination
    std::uint8_t firstStep = 0; // the position in the plan of the first route onto the destination
    bool setsValue = false;  // a transform or shape expression: sets the value, no curve
    bool bipolar = false;    // the source swings -1..1 (LFOs, random, expressions)
    bool absolute = false;
    bool slew = false;
    bool hasOscillator = false;
    // A plain route onto a float field without curve or slew: the tick's short road.
    bool plainField = false;
    bool readsRandom = false; // an expression that reads the random input
    bool readsCc = false;     // an expression that reads its controller
    bool readsSent = false;   // an expression that reads another route's output
    bool halfShift = false;   // an absolute route from a bipolar source: v * 0.5 + 0.5
    float depth = 0.0f;
    float bias = 0.0f;
    float baseValue = 0.0f;      // the destination in the working patch
    float baseNormalized = 0.0f; // its position
    RouteMemo last;              // for sources that hold still (velocity, key, a controller)
};

// What only expressions and shapes read of a step, kept apart from the steps so that the steps
// every tick reads sit in few cache lines.
struct RouteStepDetail {
    ShapeMemo shape;             // for transforms and shapes whose result holds still
    PositionCache start;         // position of a shape's captured start
    std::uint32_t readMask[kExpressionInputCount] = {}; // all ones for each named input it reads
    ExpressionRun expression;    // what the expression keeps from tick to tick
};

// The routes one side (a voice or the engine) evaluates, in list order.
struct RoutePlan {
    RouteStep steps[kModulationRouteCount] = {};
    RouteStepDetail details[kModulationRouteCount] = {}; // one for each step, at its position
    std::uint32_t count = 0;
    // Bumped by each tick once for every destination it leaves with other bits than it found
    // them; a tick that gives every destination its last value leaves it as it is.
    std::uint32_t changes = 0;
    bool readsSent = false;   // some expression reads another route's output
    // Whether some route may move what the voice lanes fix for a stretch (the unison count; for
    // a hybrid, the wavetable strip's switch or filter type, or a weight across the level at
    // which its source runs), for another voice and for a hybrid one: -1 until the lanes first
    // ask. It follows from the routes alone.
    mutable std::int8_t movesFixedControl[2] = {-1, -1};
};

// What the voices of one engine share of their route ticks: for each route of the matrix, the
// last value some voice's tick gave it, with the bits of everything it came from and the
// generation of the working patch the voice's plan was built from (one generation, one set of
// routes). Voices whose sources hold the same values, as the notes of a chord struck together
// do, work a route out once. Generation 0 marks an empty entry.
struct SharedMoveMemo {
    std::uint64_t generation = 0;
    std::uint32_t source = 0;
    std::uint32_t before = 0;
    float after = 0.0f;
};

struct SharedShapeMemo {
    std::uint64_t generation = 0;
    std::uint32_t source = 0;
    std::uint32_t start = 0;
    std::uint32_t before = 0;
    float after = 0.0f;
    float output = 0.0f;
    bool started = false;
};

// An expression's result with its inputs' bits: both clocks, the generation (0: empty), the
// named inputs in their order (0 for those it does not read), its range, tempo and target.
struct SharedExpressionMemo {
    std::uint64_t seconds = 0;
    std::uint64_t beats = 0;
    std::uint64_t generation = 0;
    std::uint32_t inputs[kExpressionInputCount] = {};
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    std::uint32_t bpm = 0;
    ControlId target = kNoControl;
    float result = 0.0f;
};

// An LFO's shaped value (before depth) with the bits of the phase and the shape it came from:
// voices struck together step their LFOs alike, so the others at the same tick find it here.
struct SharedLfoMemo {
    std::uint32_t phase = 0;
    LfoShape shape = LfoShape::Sine;
    bool valid = false;
    float value = 0.0f;
};

// One entry per route for each of the last kSlots ticks, picked by the tick's count: the voice
// groups of a stretch render one after another, each through every tick of the stretch, so a
// later group finds what the first group's voices found at the same tick. A slot is only where
// an entry is looked for; the entry's key decides whether it holds.
struct RouteShare {
    static constexpr std::uint32_t kSlots = 32; // the ticks of a 256-sample stretch at 2x
    struct Slot {
        SharedMoveMemo moves[kModulationRouteCount];
        SharedShapeMemo shapes[kModulationRouteCount];
        SharedExpressionMemo expressions[kModulationRouteCount];
        SharedLfoMemo lfos[kLfoCount];
    };
    Slot slots[kSlots];
};

} // namespace kestrune::dsp
