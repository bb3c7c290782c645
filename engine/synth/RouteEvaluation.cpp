#include "engine/synth/RouteEvaluation.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ModulationShapes.h"
#include "engine/synth/MasterBusControls.h"
#include "model/ControlAccess.h"
#include "model/ControlMapping.h"

#include <algorithm>
#include <bit>

namespace kestrune::dsp {

namespace {

// Envelope, LFO 1 and 2, velocity, key, pressure and timbre: one value each for the whole tick.
constexpr std::uint8_t kHeldSourceCount = static_cast<std::uint8_t>(ModSourceKind::Timbre) + 1;

// Transform and shape expressions set the value; every other route moves the normalised position.
bool IsPlainRoute(const ModulationRoute& route)
{
    return route.source != ModSourceKind::Expression ||
           (route.mode != ModMode::Transform && !route.expression.returns_shape);
}

// Fills the per-route fields of the tick's inputs (every field set here is set for each route, so
// nothing of one route reaches the next, and none of them is a source of the plain routes).
const ExpressionInputs& ExpressionInputsFor(RouteTickInputs& in, const RouteStep& step, const ControlMapping& mapping,
                                            const RouteTrigger* trigger)
{
    ExpressionInputs& x = in.values;
    x.x = step.baseValue;
    x.random = in.random->Next();
    x.cc = in.controllers[step.cc];
    x.seconds = 0.0;
    x.beats = 0.0;
    x.minimum = in.engineSide ? mapping.min : 0.0f;
    x.maximum = in.engineSide ? mapping.max : 1.0f;
    x.target = step.destination;
    if (trigger != nullptr) {
        x.x = trigger->base_value;
        x.seconds = in.nowSeconds - trigger->seconds;
        x.beats = in.nowBeats - trigger->beats;
        x.minimum = mapping.min;
        x.maximum = mapping.max;
    }
    return x;
}

float& FloatAt(Patch& patch, std::int32_t offset)
{
    return *reinterpret_cast<float*>(reinterpret_cast<char*>(&patch) + offset);
}

// InterpolateControlValue(destination, start, v, depth) with the start's position kept while the
// start stays the same.
float InterpolateFromStart(RouteStep& step, float start, float v)
{
    const ControlMapping& mapping = *step.mapping;
    const auto key = std::bit_cast<std::uint32_t>(start);
    if (!step.start.valid || step.start.key != key)
        step.start = PositionCache{key, MappedToNormalized(mapping, start), true};
    const float a = step.start.position;
    const float b = MappedToNormalized(mapping, v);
    return NormalizedToMapped(mapping, std::clamp(a + (b - a) * step.depth, 0.0f, 1.0f));
}

} // namespace

float RouteTargetValue(const ModulationRoute& route, const ControlDescriptor& descriptor, const Patch& target, float v,
                       bool bipolar, const RouteTrigger* trigger)
{
    const ControlId d = route.destination;
    const ControlMapping& mapping = MappingOf(d);
    float n = 0.0f;
    if (IsPlainRoute(route)) {
        if (route.mode == ModMode::Absolute)
            n = (bipolar ? v * 0.5f + 0.5f : v) * route.depth + route.bias;
        else
            n = v * route.depth + route.bias + MappedToNormalized(mapping, ReadControl(target, d));
    } else {
        float x = 0.0f;
        if (trigger != nullptr) {
            x = route.expression.has_oscillator
                    ? InterpolateControlValue(d, trigger->base_value, v, route.depth)
                    : (v - trigger->base_value) * route.depth + trigger->base_value;
        } else {
            x = v * route.depth;
        }
        x = std::clamp(x + route.bias, descriptor.min, descriptor.max);
        n = MappedToNormalized(mapping, x);
    }
    return NormalizedToMapped(mapping, std::clamp(n, 0.0f, 1.0f));
}

float RouteOutputValue(const ModulationRoute& route, ControlId destination, float v, bool bipolar, float before,
                       float after)
{
    if (IsPlainRoute(route))
        return (route.mode == ModMode::Absolute && bipolar ? v * 0.5f + 0.5f : v) * route.depth;
    if (destination >= kControlCount)
        return 0.0f;
    const ControlMapping& mapping = MappingOf(destination);
    return MappedToNormalized(mapping, after) - MappedToNormalized(mapping, before);
}

void CollectRouteOutputs(const Patch& working, const float* voiceOutputs, const float* engineOutputs, float* sent)
{
    for (int i = 0; i < kModulationRouteCount; ++i) {
        const ModulationRoute& route = working.mod.route[i];
        if (!route.enabled || route.destination == kNoControl)
            sent[i] = 0.0f;
        else
            sent[i] = IsMasterBusControl(route.destination) ? engineOutputs[i] : voiceOutputs[i];
    }
}

void BuildRoutePlan(const Patch& working, const std::uint64_t* routes, std::uint64_t count, bool engineSide,
                    RoutePlan& plan)
{
    plan = RoutePlan{};
    bool touched[kControlCount] = {};
    for (std::uint64_t r = 0; r < count; ++r) {
        const std::uint64_t i = routes[r];
        const ModulationRoute& route = working.mod.route[i];
        const ControlId d = route.destination;
        if (!route.enabled || d == kNoControl || IsMasterBusControl(d) != engineSide ||
            FindControlDescriptor(d) == nullptr)
            continue;
        RouteStep& step = plan.steps[plan.count++];
        step.mapping = &MappingOf(d);
        step.fieldOffset = step.mapping->fieldOffset;
        step.destination = d;
        step.index = static_cast<std::uint8_t>(i);
        const auto source = static_cast<std::uint8_t>(route.source);
        if (source < kHeldSourceCount) {
            step.fetch = RouteFetch::Held;
            step.held = source;
        } else if (route.source == ModSourceKind::Random) {
            step.fetch = RouteFetch::Random;
        } else if (route.source == ModSourceKind::MidiCc) {
            step.fetch = RouteFetch::Controller;
        } else if (route.source == ModSourceKind::Expression) {
            step.fetch = RouteFetch::Expression;
        }
        step.curve = route.curve;
        step.cc = std::min<std::uint8_t>(route.cc, 127);
        step.firstTouch = !touched[d];
        if (step.firstTouch)
            plan.touched[plan.touchedCount++] = d;
        touched[d] = true;
        step.setsValue = !IsPlainRoute(route);
        if (step.fieldOffset < 0)
            step.apply = RouteApply::ById;
        else
            step.apply = IsPlainRoute(route) ? RouteApply::Move : RouteApply::SetValue;
        const bool bipolar = route.source == ModSourceKind::Lfo1 || route.source == ModSourceKind::Lfo2 ||
                             route.source == ModSourceKind::Random || route.source == ModSourceKind::Expression;
        step.halfShift = route.mode == ModMode::Absolute && bipolar;
        step.absolute = route.mode == ModMode::Absolute;
        step.slew = route.slew > 0.00001f;
        step.hasOscillator = route.expression.has_oscillator;
        step.depth = route.depth;
        step.bias = route.bias;
        step.baseValue = ReadControl(working, d);
        step.baseNormalized = MappedToNormalized(*step.mapping, step.baseValue);
        if (route.source == ModSourceKind::Expression) {
            const ExpressionProgram& program = route.expression;
            step.expression = PrepareExpressionRun(program);
            for (int k = 0; k < program.count && k < kMaxExpressionInstructions; ++k)
                plan.readsSent = plan.readsSent || program.instructions[k].op == kExpressionOpSent;
        }
    }
}

namespace {

// The route's source value as the tick gives it, before curve and slew.
float FetchSource(const Patch& working, const RouteTickState& state, RouteTickInputs& inputs, RouteStep& step,
                  const float* held, const RouteTrigger*& trigger)
{
    switch (step.fetch) {
    case RouteFetch::Held: return held[step.held];
    case RouteFetch::Random: return inputs.random->Next();
    case RouteFetch::Controller: return inputs.controllers[step.cc];
    case RouteFetch::Expression: {
        const std::uint8_t i = step.index;
        trigger = state.triggers[i].valid ? &state.triggers[i] : nullptr;
        return EvaluateExpression(working.mod.route[i].expression,
                                  ExpressionInputsFor(inputs, step, *step.mapping, trigger), step.expression);
    }
    case RouteFetch::None: break;
    }
    return 0.0f;
}

// A route onto a destination read and written by id, as the general rule has it.
void ApplyById(const Patch& working, Patch& target, RouteStep& step, float v, const RouteTrigger* trigger,
               float* outputs)
{
    const ControlId d = step.destination;
    const ControlMapping& mapping = *step.mapping;
    if (step.firstTouch)
        WriteControl(target, d, ReadControl(working, d));
    const float before = ReadControl(target, d);
    float after = 0.0f;
    if (!step.setsValue) {
        const float shaped = step.halfShift ? v * 0.5f + 0.5f : v;
        const float n = step.absolute ? shaped * step.depth + step.bias
                                      : v * step.depth + step.bias + MappedToNormalized(mapping, before);
        after = NormalizedToMapped(mapping, std::clamp(n, 0.0f, 1.0f));
        outputs[step.index] = shaped * step.depth;
    } else {
        float x = 0.0f;
        if (trigger != nullptr) {
            x = step.hasOscillator ? InterpolateFromStart(step, trigger->base_value, v)
                                   : (v - trigger->base_value) * step.depth + trigger->base_value;
        } else {
            x = v * step.depth;
        }
        x = std::clamp(x + step.bias, mapping.min, mapping.max);
        after = NormalizedToMapped(mapping, std::clamp(MappedToNormalized(mapping, x), 0.0f, 1.0f));
        outputs[step.index] = MappedToNormalized(mapping, after) - MappedToNormalized(mapping, before);
    }
    WriteControl(target, d, after);
}

} // namespace

void RunModulationRoutes(const Patch& working, Patch& target, const RouteTickState& state,
                         RouteTickInputs& inputs, bool* touched)
{
    RoutePlan& plan = *state.plan;
    const ExpressionInputs& values = inputs.values;
    // The sources that hold one value through the tick, indexed by ModSourceKind.
    const float held[kHeldSourceCount] = {values.env,      values.lfo1,     values.lfo2,
                                          values.velocity, values.key,      values.pressure,
                                          values.timbre * 0.5f + 0.5f};
    float* const slewStates = state.slewStates;
    float* const outputs = state.outputs;
    for (std::uint32_t r = 0; r < plan.count; ++r) {
        RouteStep& step = plan.steps[r];
        const std::uint8_t i = step.index;
        const RouteTrigger* trigger = nullptr; // only expressions have a captured start
        float v = FetchSource(working, state, inputs, step, held, trigger);
        const bool sets = step.setsValue;
        if (!sets)
            v = ApplyModCurve(v, step.curve);
        if (step.slew)
            v = slewStates[i] + (v - slewStates[i]) * state.slewCoefficients[i];
        slewStates[i] = v;

        if (step.apply == RouteApply::ById) {
            ApplyById(working, target, step, v, trigger, outputs);
            continue;
        }
        // A float field: at its first touch the destination holds the working patch's value, whose
        // position the plan holds.
        float& field = FloatAt(target, step.fieldOffset);
        const float before = step.firstTouch ? step.baseValue : field;
        // The result follows from the shaped source value and the value before alone (a shape's
        // captured start stays while the plan does).
        const auto sourceKey = std::bit_cast<std::uint32_t>(v);
        const auto beforeKey = std::bit_cast<std::uint32_t>(before);
        const bool started = trigger != nullptr;
        const std::uint32_t startKey = started ? std::bit_cast<std::uint32_t>(trigger->base_value) : 0u;
        if (step.last.valid && step.last.source == sourceKey && step.last.before == beforeKey &&
            step.last.start == startKey && step.last.started == started) {
            field = step.last.after;
            outputs[i] = step.last.output;
            continue;
        }
        const ControlMapping& mapping = *step.mapping;
        const float position = step.firstTouch ? step.baseNormalized : MappedToNormalized(mapping, before);
        float after = 0.0f;
        float output = 0.0f;
        if (!sets) {
            const float shaped = step.halfShift ? v * 0.5f + 0.5f : v;
            const float n = step.absolute ? shaped * step.depth + step.bias : v * step.depth + step.bias + position;
            after = NormalizedToMapped(mapping, std::clamp(n, 0.0f, 1.0f));
            output = shaped * step.depth;
        } else {
            float x = 0.0f;
            if (trigger != nullptr) {
                x = step.hasOscillator ? InterpolateFromStart(step, trigger->base_value, v)
                                       : (v - trigger->base_value) * step.depth + trigger->base_value;
            } else {
                x = v * step.depth;
            }
            x = std::clamp(x + step.bias, mapping.min, mapping.max);
            after = NormalizedToMapped(mapping, std::clamp(MappedToNormalized(mapping, x), 0.0f, 1.0f));
            output = MappedToNormalized(mapping, after) - position;
        }
        step.last = RouteMemo{sourceKey, beforeKey, startKey, after, output, started, true};
        field = after;
        outputs[i] = output;
    }
    for (std::uint32_t k = 0; k < plan.touchedCount; ++k)
        touched[plan.touched[k]] = true;
}

} // namespace kestrune::dsp
