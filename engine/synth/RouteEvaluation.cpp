#include "engine/synth/RouteEvaluation.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ModulationShapes.h"
#include "engine/synth/MasterBusControls.h"
#include "model/ControlAccess.h"
#include "model/ControlMapping.h"

#include <algorithm>

namespace kestrune::dsp {

namespace {

// Transform and shape expressions set the value; every other route moves the normalised position.
bool IsPlainRoute(const ModulationRoute& route)
{
    return route.source != ModSourceKind::Expression ||
           (route.mode != ModMode::Transform && !route.expression.returns_shape);
}

struct SourceValue {
    float value = 0.0f;
    bool bipolar = false;
};

// Fills the per-route fields of x, a copy of the tick's inputs made once for all the routes (every
// field set here is set for each route, so nothing of one route reaches the next).
const ExpressionInputs& ExpressionInputsFor(ExpressionInputs& x, const ModulationRoute& route,
                                            const ControlDescriptor& descriptor, const Patch& working,
                                            const RouteTickInputs& in, const RouteTrigger* trigger, float cc)
{
    x.x = ReadControl(working, route.destination);
    x.random = in.random->Next();
    x.cc = cc;
    x.seconds = 0.0;
    x.beats = 0.0;
    x.minimum = in.engineSide ? descriptor.min : 0.0f;
    x.maximum = in.engineSide ? descriptor.max : 1.0f;
    x.target = route.destination;
    if (trigger != nullptr) {
        x.x = trigger->base_value;
        x.seconds = in.nowSeconds - trigger->seconds;
        x.beats = in.nowBeats - trigger->beats;
        x.minimum = descriptor.min;
        x.maximum = descriptor.max;
    }
    return x;
}

SourceValue ReadSource(const ModulationRoute& route, const ControlDescriptor& descriptor, const Patch& working,
                       const RouteTickInputs& in, const RouteTrigger* trigger, ExpressionInputs& scratch)
{
    const float cc = in.controllers[std::min<std::uint8_t>(route.cc, 127)];
    const ExpressionInputs& v = in.values;
    switch (route.source) {
    case ModSourceKind::Envelope: return {v.env, false};
    case ModSourceKind::Lfo1: return {v.lfo1, true};
    case ModSourceKind::Lfo2: return {v.lfo2, true};
    case ModSourceKind::Velocity: return {v.velocity, false};
    case ModSourceKind::Key: return {v.key, false};
    case ModSourceKind::Pressure: return {v.pressure, false};
    case ModSourceKind::Timbre: return {v.timbre * 0.5f + 0.5f, false};
    case ModSourceKind::Random: return {in.random->Next(), true};
    case ModSourceKind::MidiCc: return {cc, false};
    case ModSourceKind::Expression:
        return {EvaluateExpression(route.expression,
                                   ExpressionInputsFor(scratch, route, descriptor, working, in, trigger, cc)),
                true};
    default: return {};
    }
}

// RouteTargetValue with the destination's current value in the target patch already read.
float TargetValueFrom(const ModulationRoute& route, const ControlDescriptor& descriptor, float current, float v,
                      bool bipolar, const RouteTrigger* trigger)
{
    const ControlId d = route.destination;
    const ControlMapping& mapping = MappingOf(d);
    float n = 0.0f;
    if (IsPlainRoute(route)) {
        if (route.mode == ModMode::Absolute)
            n = (bipolar ? v * 0.5f + 0.5f : v) * route.depth + route.bias;
        else
            n = v * route.depth + route.bias + MappedToNormalized(mapping, current);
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

inline float OutputValueOf(const ModulationRoute& route, ControlId destination, float v, bool bipolar, float before,
                           float after)
{
    if (IsPlainRoute(route))
        return (route.mode == ModMode::Absolute && bipolar ? v * 0.5f + 0.5f : v) * route.depth;
    if (destination >= kControlCount)
        return 0.0f;
    const ControlMapping& mapping = MappingOf(destination);
    return MappedToNormalized(mapping, after) - MappedToNormalized(mapping, before);
}

} // namespace

float RouteTargetValue(const ModulationRoute& route, const ControlDescriptor& descriptor, const Patch& target, float v,
                       bool bipolar, const RouteTrigger* trigger)
{
    return TargetValueFrom(route, descriptor, ReadControl(target, route.destination), v, bipolar, trigger);
}

float RouteOutputValue(const ModulationRoute& route, ControlId destination, float v, bool bipolar, float before,
                      float after)
{
    return OutputValueOf(route, destination, v, bipolar, before, after);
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

void RunModulationRoutes(const Patch& working, Patch& target, const RouteTickState& state,
                         const RouteTickInputs& inputs, bool* touched)
{
    ExpressionInputs scratch = inputs.values;
    for (std::uint64_t r = 0; r < state.routeCount; ++r) {
        const std::uint64_t i = state.routes[r];
        const ModulationRoute& route = working.mod.route[i];
        const ControlId d = route.destination;
        if (!route.enabled || d == kNoControl || IsMasterBusControl(d) != inputs.engineSide)
            continue;
        const ControlDescriptor* descriptor = FindControlDescriptor(d);
        if (descriptor == nullptr)
            continue;
        if (!touched[d]) {
            WriteControl(target, d, ReadControl(working, d));
            touched[d] = true;
        }
        const RouteTrigger* trigger = state.triggers[i].valid ? &state.triggers[i] : nullptr;
        SourceValue source = ReadSource(route, *descriptor, working, inputs, trigger, scratch);
        float v = source.value;
        const bool setsValue = route.source == ModSourceKind::Expression &&
                               (route.mode == ModMode::Transform || route.expression.returns_shape);
        if (!setsValue)
            v = ApplyModCurve(v, route.curve);
        if (route.slew > 0.00001f)
            v = state.slewStates[i] + (v - state.slewStates[i]) * state.slewCoefficients[i];
        state.slewStates[i] = v;
        const float before = ReadControl(target, d);
        const float after = TargetValueFrom(route, *descriptor, before, v, source.bipolar, trigger);
        state.outputs[i] = OutputValueOf(route, d, v, source.bipolar, before, after);
        WriteControl(target, d, after);
    }
}

} // namespace kestrune::dsp
