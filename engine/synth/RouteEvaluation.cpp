#include "engine/synth/RouteEvaluation.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionSteps.h"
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

// Fills the per-route fields of the tick's inputs (every field a program reads is set here for
// each route, so nothing of one route reaches the next, and none of them is a source of the
// plain routes).
inline const ExpressionInputs& ExpressionInputsFor(RouteTickInputs& in, const RouteStep& step, const ControlMapping& mapping,
                                            const RouteTrigger* trigger)
{
    ExpressionInputs& x = in.values;
    x.x = step.baseValue;
    // Every expression route draws once, so the sequence stays the same; the value and the
    // controller are only made for a program that reads them.
    if (step.readsRandom)
        x.random = in.random->Next();
    else
        static_cast<void>(in.random->Next()); // inlined: only the state's step is left
    if (step.readsCc)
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
float InterpolateFromStart(const RouteStep& step, RouteStepDetail& detail, float start, float v)
{
    const ControlMapping& mapping = *step.mapping;
    const auto key = std::bit_cast<std::uint32_t>(start);
    if (!detail.start.valid || detail.start.key != key)
        detail.start = PositionCache{key, MappedToNormalized(mapping, start), true};
    const float a = detail.start.position;
    const float b = MappedToNormalized(mapping, v);
    return NormalizedToMapped(mapping, std::clamp(a + (b - a) * step.depth, 0.0f, 1.0f));
}

// An expression route's value worked out, and left in the share's entry with what it came from.
[[gnu::noinline]] float EvaluateIntoShare(const ExpressionProgram& program, const ExpressionInputs& x,
                                          const RouteStepDetail& detail, ExpressionRun& run, std::uint64_t generation,
                                          SharedExpressionMemo& other)
{
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const float result = EvaluateExpression(program, x, run);
    const float named[kExpressionInputCount] = {x.x,   x.env,      x.lfo1,   x.lfo2,   x.velocity,
                                                x.key, x.pressure, x.timbre, x.random, x.cc};
    for (int k = 0; k < kExpressionInputCount; ++k)
        other.inputs[k] = bits(named[k]) & detail.readMask[k];
    other.minimum = bits(x.minimum);
    other.maximum = bits(x.maximum);
    other.bpm = bits(x.bpm);
    other.target = x.target;
    other.seconds = std::bit_cast<std::uint64_t>(x.seconds);
    other.beats = std::bit_cast<std::uint64_t>(x.beats);
    other.generation = generation;
    other.result = result;
    return result;
}

// An expression route's value: its program's result, or the one another voice's tick found for
// the same inputs under the same working patch. Programs that read other routes' outputs read a
// voice's own, and are not shared.
inline float ExpressionValue(const Patch& working, const RouteTickState& state, RouteShare::Slot* share,
                             const RouteStep& step, RouteStepDetail& detail, const ExpressionInputs& x)
{
    const ExpressionProgram& program = working.mod.route[step.index].expression;
    if (share == nullptr || step.readsSent)
        return EvaluateExpression(program, x, detail.expression);
    SharedExpressionMemo& other = share->expressions[step.index];
    // Compared field by field, the clocks and generation first: the route's own inputs were
    // stored just now, and wide loads of them would wait for the stores. Of the named inputs
    // only those the program reads are compared: in every entry of this generation's route the
    // others are 0.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const ExpressionRun& run = detail.expression;
    bool same = other.seconds == std::bit_cast<std::uint64_t>(x.seconds) &&
                other.beats == std::bit_cast<std::uint64_t>(x.beats) && other.generation == state.generation &&
                other.minimum == bits(x.minimum) && other.maximum == bits(x.maximum) && other.bpm == bits(x.bpm) &&
                other.target == x.target;
    for (int k = 0; same && k < run.readCount; ++k) {
        const std::size_t at = run.readOffsets[k];
        same = other.inputs[at / sizeof(float)] == bits(expression_steps::InputAt(x, at));
    }
    if (same)
        return other.result;
    return EvaluateIntoShare(program, x, detail, detail.expression, state.generation, other);
}

// The route's source value in this tick, before curve and slew; an expression's captured start
// is left in `trigger`.
inline float SourceValue(const Patch& working, const RouteTickState& state, RouteShare::Slot* share,
                         RouteTickInputs& inputs, const RouteStep& step, RouteStepDetail& detail, const float* held,
                         const RouteTrigger*& trigger)
{
    const auto source = static_cast<std::uint8_t>(step.source);
    if (source < kHeldSourceCount)
        return held[source];
    if (step.source == ModSourceKind::Random)
        return inputs.random->Next();
    if (step.source == ModSourceKind::MidiCc)
        return inputs.controllers[step.cc];
    if (step.source == ModSourceKind::Expression) {
        const std::uint8_t i = step.index;
        trigger = state.triggers[i].valid ? &state.triggers[i] : nullptr;
        return ExpressionValue(working, state, share, step, detail,
                               ExpressionInputsFor(inputs, step, *step.mapping, trigger));
    }
    return 0.0f;
}

// The new value of a route that moves its destination's position, from `compute` or from the
// engine's share when another voice's tick found it for the same source and value before.
template <typename Compute>
inline float SharedMove(RouteShare::Slot* share, std::uint64_t generation, const RouteStep& step, std::uint32_t sourceKey,
                        std::uint32_t beforeKey, const Compute& compute)
{
    if (share == nullptr)
        return compute();
    SharedMoveMemo& other = share->moves[step.index];
    if (other.generation == generation && other.source == sourceKey && other.before == beforeKey)
        return other.after;
    const float after = compute();
    other = SharedMoveMemo{generation, sourceKey, beforeKey, after};
    return after;
}

// One step of any other shape than the plain field's (a curve, a slew, a destination read and
// written by id, or a transform or shape expression). Gives 1 when it is the last route onto its
// destination and leaves it with other bits than the tick found there.
inline std::uint32_t GeneralStep(const Patch& working, Patch& target, const RouteTickState& state,
                                 RouteShare::Slot* share, RouteTickInputs& inputs, RouteStep& step,
                                 RouteStepDetail& detail, const float* held, std::uint32_t* found, std::uint32_t r)
{
    const std::uint8_t i = step.index;
    const ControlId d = step.destination;
    const std::uint64_t generation = state.generation;
    float* const slewStates = state.slewStates;
    float* const outputs = state.outputs;
    const ControlMapping& mapping = *step.mapping;
    const bool direct = step.fieldOffset >= 0;

    // The destination's value before this route; at its first touch that of the working patch,
    // whose position the plan holds.
    float before = 0.0f;
    bool atBase = false;
    if (step.firstTouch) {
        if (direct) {
            found[r] = std::bit_cast<std::uint32_t>(FloatAt(target, step.fieldOffset));
            before = step.baseValue;
            atBase = true;
        } else {
            found[r] = std::bit_cast<std::uint32_t>(ReadControl(target, d));
            WriteControl(target, d, ReadControl(working, d));
            before = ReadControl(target, d);
        }
    } else {
        before = direct ? FloatAt(target, step.fieldOffset) : ReadControl(target, d);
    }

    const RouteTrigger* trigger = nullptr; // only expressions have a captured start
    float v = SourceValue(working, state, share, inputs, step, detail, held, trigger);
    if (!step.setsValue)
        v = ApplyModCurve(v, step.curve);
    if (step.slew)
        v = slewStates[i] + (v - slewStates[i]) * state.slewCoefficients[i];
    slewStates[i] = v;

    float after = 0.0f;
    if (!step.setsValue) {
        const float shaped = step.halfShift ? v * 0.5f + 0.5f : v;
        // The new value follows from the source value and the value before alone.
        const auto sourceKey = std::bit_cast<std::uint32_t>(v);
        const auto beforeKey = std::bit_cast<std::uint32_t>(before);
        if (step.last.valid && step.last.source == sourceKey && step.last.before == beforeKey) {
            after = step.last.after;
        } else {
            after = SharedMove(share, generation, step, sourceKey, beforeKey, [&] {
                const float n = step.absolute ? shaped * step.depth + step.bias
                                              : v * step.depth + step.bias +
                                                    (atBase ? step.baseNormalized : MappedToNormalized(mapping, before));
                return NormalizedToMapped(mapping, std::clamp(n, 0.0f, 1.0f));
            });
            step.last = RouteMemo{sourceKey, beforeKey, after, true};
        }
        outputs[i] = shaped * step.depth;
    } else {
        // The value set and the move sent follow from the source value, the captured start
        // and the value before alone. The key's fields are compared and kept one by one.
        const auto sourceKey = std::bit_cast<std::uint32_t>(v);
        const bool started = trigger != nullptr;
        const std::uint32_t startKey = started ? std::bit_cast<std::uint32_t>(trigger->base_value) : 0u;
        const auto beforeKey = std::bit_cast<std::uint32_t>(before);
        ShapeMemo& last = detail.shape;
        if (last.valid && last.source == sourceKey && last.start == startKey && last.before == beforeKey &&
            last.started == started && last.atBase == atBase) {
            after = last.after;
            outputs[i] = last.output;
        } else {
            SharedShapeMemo* const other = share != nullptr ? &share->shapes[i] : nullptr;
            float output = 0.0f;
            if (other != nullptr && other->generation == generation && other->source == sourceKey &&
                other->start == startKey && other->before == beforeKey && other->started == started) {
                after = other->after;
                output = other->output;
            } else {
                float x = 0.0f;
                if (started) {
                    x = step.hasOscillator ? InterpolateFromStart(step, detail, trigger->base_value, v)
                                           : (v - trigger->base_value) * step.depth + trigger->base_value;
                } else {
                    x = v * step.depth;
                }
                x = std::clamp(x + step.bias, mapping.min, mapping.max);
                after = NormalizedToMapped(mapping, std::clamp(MappedToNormalized(mapping, x), 0.0f, 1.0f));
                output = MappedToNormalized(mapping, after) -
                         (atBase ? step.baseNormalized : MappedToNormalized(mapping, before));
                if (other != nullptr)
                    *other = SharedShapeMemo{generation, sourceKey, startKey, beforeKey, after, output, started};
            }
            outputs[i] = output;
            last.source = sourceKey;
            last.start = startKey;
            last.before = beforeKey;
            last.after = after;
            last.output = output;
            last.started = started;
            last.atBase = atBase;
            last.valid = true;
        }
    }
    if (direct)
        FloatAt(target, step.fieldOffset) = after;
    else
        WriteControl(target, d, after);
    if (!step.lastTouch)
        return 0;
    const float left = direct ? after : ReadControl(target, d);
    return std::bit_cast<std::uint32_t>(left) != found[step.firstStep] ? 1u : 0u;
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
    // Only the steps it fills are reset: the rest of the plan is never read.
    plan.count = 0;
    plan.readsSent = false;
    plan.movesFixedControl[0] = plan.movesFixedControl[1] = -1;
    bool touched[kControlCount] = {};
    std::uint8_t firstAt[kControlCount]; // read only where touched
    for (std::uint64_t r = 0; r < count; ++r) {
        const std::uint64_t i = routes[r];
        const ModulationRoute& route = working.mod.route[i];
        const ControlId d = route.destination;
        if (!route.enabled || d == kNoControl || IsMasterBusControl(d) != engineSide ||
            FindControlDescriptor(d) == nullptr)
            continue;
        RouteStepDetail& detail = plan.details[plan.count];
        RouteStep& step = plan.steps[plan.count++];
        step = RouteStep{};
        detail = RouteStepDetail{};
        step.mapping = &MappingOf(d);
        step.fieldOffset = step.mapping->fieldOffset;
        step.destination = d;
        step.index = static_cast<std::uint8_t>(i);
        step.source = route.source;
        step.curve = route.curve;
        step.cc = std::min<std::uint8_t>(route.cc, 127);
        step.firstTouch = !touched[d];
        if (step.firstTouch)
            firstAt[d] = static_cast<std::uint8_t>(plan.count - 1);
        step.firstStep = firstAt[d];
        touched[d] = true;
        step.setsValue = !IsPlainRoute(route);
        step.bipolar = route.source == ModSourceKind::Lfo1 || route.source == ModSourceKind::Lfo2 ||
                       route.source == ModSourceKind::Random || route.source == ModSourceKind::Expression;
        step.absolute = route.mode == ModMode::Absolute;
        step.halfShift = step.absolute && step.bipolar;
        step.slew = route.slew > 0.00001f;
        step.hasOscillator = route.expression.has_oscillator;
        step.depth = route.depth;
        step.bias = route.bias;
        step.plainField = route.curve == ModCurve::Linear && !step.slew && !step.setsValue && step.fieldOffset >= 0;
        step.baseValue = ReadControl(working, d);
        step.baseNormalized = MappedToNormalized(*step.mapping, step.baseValue);
        if (route.source == ModSourceKind::Expression) {
            const ExpressionProgram& program = route.expression;
            detail.expression = PrepareExpressionRun(program);
            step.readsRandom = (detail.expression.reads & (1u << kExpressionInputRandom)) != 0;
            step.readsCc = (detail.expression.reads & (1u << kExpressionInputCc)) != 0;
            for (int k = 0; k < kExpressionInputCount; ++k)
                detail.readMask[k] = (detail.expression.reads & (1u << k)) != 0 ? ~0u : 0u;
            for (int k = 0; k < program.count && k < kMaxExpressionInstructions; ++k)
                step.readsSent = step.readsSent || program.instructions[k].op == kExpressionOpSent;
            plan.readsSent = plan.readsSent || step.readsSent;
        }
    }
    bool later[kControlCount] = {};
    for (std::uint32_t r = plan.count; r-- > 0;) {
        RouteStep& step = plan.steps[r];
        step.lastTouch = !later[step.destination];
        later[step.destination] = true;
    }
}

std::uint32_t RunModulationRoutes(const Patch& working, Patch& target, const RouteTickState& state,
                                  RouteTickInputs& inputs, bool* touched)
{
    RoutePlan& plan = *state.plan;
    // Held in locals: the stores below go through float and bool pointers that may alias them.
    const std::uint32_t count = plan.count;
    float* const slewStates = state.slewStates;
    float* const outputs = state.outputs;
    RouteShare::Slot* const share = state.generation != 0 && state.share != nullptr
                                        ? &state.share->slots[state.tick % RouteShare::kSlots]
                                        : nullptr;
    const std::uint64_t generation = state.generation;
    const ExpressionInputs& values = inputs.values;
    // The sources that hold one value through the tick, indexed by ModSourceKind, as the curved
    // steps take them and clamped as the plain steps take them.
    const float held[kHeldSourceCount] = {values.env,      values.lfo1,     values.lfo2,
                                          values.velocity, values.key,      values.pressure,
                                          values.timbre * 0.5f + 0.5f};
    float plainHeld[kHeldSourceCount];
    for (std::uint8_t k = 0; k < kHeldSourceCount; ++k)
        plainHeld[k] = std::clamp(held[k], -1.0f, 1.0f);
    if (touched != nullptr) {
        for (std::uint32_t r = 0; r < count; ++r) {
            if (plan.steps[r].firstTouch)
                touched[plan.steps[r].destination] = true;
        }
    }
    // The bits each destination held before the tick, at the position of its first route.
    std::uint32_t found[kModulationRouteCount];
    std::uint32_t changed = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        RouteStep& step = plan.steps[r];
        if (!step.plainField) {
            changed += GeneralStep(working, target, state, share, inputs, step, plan.details[r], held, found, r);
            continue;
        }
        // The general rule for the most common shape of route, with nothing it does not need: a
        // float field moved by a plain route without curve or slew.
        const std::uint8_t i = step.index;
        float& field = FloatAt(target, step.fieldOffset);
        const float now = field;
        if (step.firstTouch)
            found[r] = std::bit_cast<std::uint32_t>(now);
        const float before = step.firstTouch ? step.baseValue : now;
        const auto source = static_cast<std::uint8_t>(step.source);
        float v = 0.0f;
        if (source < kHeldSourceCount) {
            v = plainHeld[source];
        } else {
            const RouteTrigger* trigger = nullptr;
            v = std::clamp(SourceValue(working, state, share, inputs, step, plan.details[r], held, trigger), -1.0f,
                           1.0f);
        }
        slewStates[i] = v;
        const float shaped = step.halfShift ? v * 0.5f + 0.5f : v;
        const auto sourceKey = std::bit_cast<std::uint32_t>(v);
        const auto beforeKey = std::bit_cast<std::uint32_t>(before);
        float after = step.last.after;
        if (!(step.last.valid && step.last.source == sourceKey && step.last.before == beforeKey)) {
            after = SharedMove(share, generation, step, sourceKey, beforeKey, [&] {
                const float n = step.absolute ? shaped * step.depth + step.bias
                                              : v * step.depth + step.bias +
                                                    (step.firstTouch ? step.baseNormalized
                                                                     : MappedToNormalized(*step.mapping, before));
                return NormalizedToMapped(*step.mapping, std::clamp(n, 0.0f, 1.0f));
            });
            step.last = RouteMemo{sourceKey, beforeKey, after, true};
        }
        outputs[i] = shaped * step.depth;
        field = after;
        if (step.lastTouch)
            changed += std::bit_cast<std::uint32_t>(after) != found[step.firstStep] ? 1u : 0u;
    }
    plan.changes += changed;
    return changed;
}

} // namespace kestrune::dsp
