#include "tests/engine/synth/EngineTestSupport.h"

#include "engine/ExpressionOps.h"
#include "engine/synth/MasterBusControls.h"
#include "engine/synth/RouteEvaluation.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

// Programs for every road an expression route takes through a tick: timeless ones, timed ones that
// settle (durations in seconds, milliseconds, beats and bars, several in one program) and timed ones
// that never settle (an oscillator, a loop, a sent value).
const char* const kPrograms[] = {
    "x*0.5+velocity*0.2",
    "lfo1*env",
    "cc*0.5+key",
    "sent(1)*0.5+lfo1",
    "rampUp(0.5,300ms)",
    "rampDown(0.5,2s)*key",
    "rampUp(0.4,200ms)+rampUp(0.4,1s)",
    "rampUp(velocity,300ms)+rampDown(key,2s)",
    "stepUp(1,beats(1))+rampDown(0.3,250ms)",
    "stepDown(0.5,bars(1))",
    "curveUp(.5,beats(2),-.5)",
    "curveDown(1,600ms,0.3)",
    "ENV(0.2,0.2,0.6,0.2,1s,rampDown(1))",
    "ENV(0.1,0.2,0.5,0.2,beats(2),rampUp(1))",
    "rampUp(0.5,beats(1))+oscillate(0.25,750ms)",
    "sine(input,beats(1))*0.5",
    "loop(rampUp(1,250ms))",
};

// A ramp whose duration the compiler would not emit: one read from an input (it never settles),
// or a constant that is not positive (it never moves).
ExpressionProgram RampOver(ExpressionInstruction duration)
{
    ExpressionProgram program = CompileExpression("rampUp(0.5,300ms)").program;
    for (int i = 0; i + 1 < program.count; ++i) {
        if (program.instructions[i + 1].op == static_cast<std::uint8_t>(ExpressionOp::TimeUnit))
            program.instructions[i] = duration;
    }
    return program;
}

ExpressionProgram HandBuiltProgram(int which)
{
    ExpressionInstruction in;
    switch (which) {
    case 0: in.op = static_cast<std::uint8_t>(ExpressionOp::PushInput); in.argument = 4; break; // velocity
    case 1: in.op = static_cast<std::uint8_t>(ExpressionOp::PushConstant); in.value = 0.0f; break;
    default: in.op = static_cast<std::uint8_t>(ExpressionOp::PushConstant); in.value = -1.0f; break;
    }
    return RampOver(in);
}

// One side's routes and their state from tick to tick.
struct TickSide {
    RoutePlan plan;
    Patch target;
    float slewStates[kModulationRouteCount] = {};
    float outputs[kModulationRouteCount] = {};
    NoiseSource random;
};

struct Matrix {
    Patch working;
    RouteTrigger triggers[kModulationRouteCount] = {};
    float slewCoefficients[kModulationRouteCount] = {};
    std::vector<std::uint64_t> routes;
};

Matrix RandomMatrix(std::uint32_t seed, const std::vector<ControlId>& controls)
{
    std::mt19937 rng(seed);
    const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    Matrix m;
    for (int r = 0; r < kModulationRouteCount; ++r) {
        ModulationRoute& route = m.working.mod.route[r];
        route.enabled = rng() % 6 != 0;
        route.source = static_cast<ModSourceKind>(rng() % 10);
        if (rng() % 3 == 0)
            route.source = ModSourceKind::Expression;
        // Few destinations, so routes share them and later routes start from earlier ones.
        route.destination = controls[rng() % controls.size()];
        route.mode = static_cast<ModMode>(rng() % 3);
        route.curve = static_cast<ModCurve>(rng() % 4);
        route.cc = static_cast<std::uint8_t>(rng() % 3);
        route.depth = uniform(-1.0f, 1.0f);
        route.bias = rng() % 3 == 0 ? uniform(-0.3f, 0.3f) : 0.0f;
        route.slew = rng() % 3 == 0 ? uniform(0.01f, 0.2f) : 0.0f;
        m.slewCoefficients[r] = route.slew > 0.0f ? uniform(0.05f, 0.5f) : 1.0f;
        if (route.source == ModSourceKind::Expression) {
            const std::size_t which = rng() % (std::size(kPrograms) + 3);
            route.expression = which < std::size(kPrograms) ? CompileExpression(kPrograms[which]).program
                                                            : HandBuiltProgram(static_cast<int>(which - std::size(kPrograms)));
            EXPECT_TRUE(route.expression.valid) << which;
            if (route.expression.returns_shape && rng() % 4 != 0) {
                RouteTrigger& trigger = m.triggers[r];
                trigger.valid = true;
                trigger.base_value = ReadControl(m.working, route.destination);
                trigger.seconds = uniform(0.0f, 0.5f);
                trigger.beats = trigger.seconds * 0.5;
            }
        }
        m.routes.push_back(static_cast<std::uint64_t>(r));
    }
    return m;
}

void ExpectSameBits(float a, float b, const char* what, int index)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << what << " " << index;
}

// Ticks of random matrices onto `controls`, from a plan kept across ticks and from one built afresh.
// Moves the inputs a tick: the envelope every `envEvery` ticks, the first LFO every `lfoEvery`,
// the rest (and the controller) every `slowEvery`; each holds in between.
template <class Uniform>
void MoveInputs(ExpressionInputs& values, float& controller, int tick, int envEvery, int lfoEvery, int slowEvery,
                Uniform& uniform)
{
    if (tick % envEvery == 0)
        values.env = uniform(0.0f, 1.0f);
    if (tick % lfoEvery == 0)
        values.lfo1 = uniform(-1.0f, 1.0f);
    if (tick % slowEvery == 0) {
        values.lfo2 = uniform(-1.0f, 1.0f);
        values.velocity = uniform(0.0f, 1.0f);
        values.key = uniform(0.0f, 1.0f);
        values.pressure = uniform(0.0f, 1.0f);
        values.timbre = uniform(-1.0f, 1.0f);
        controller = uniform(0.0f, 1.0f);
    }
}

void RunKeptAndFreshPlans(const std::vector<ControlId>& controls, bool engineSide)
{
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Matrix m = RandomMatrix(seed, controls);
        TickSide kept;
        TickSide fresh;
        kept.target = fresh.target = m.working;
        kept.random.Seed(seed * 7919u);
        fresh.random.Seed(seed * 7919u);
        BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), engineSide, kept.plan);

        std::mt19937 rng(seed + 1000);
        const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        ExpressionInputs values;
        float controllers[128] = {};
        for (int tick = 0; tick < 600; ++tick) {
            // Each input holds for a stretch of ticks, then moves; the clocks run for 6 s and 3 beats.
            MoveInputs(values, controllers[1], tick, 7, 3, 40, uniform);
            values.bpm = tick < 300 ? 120.0f : 90.0f;
            if (tick == 450) {
                // The shapes start again from new values, as at a new note.
                for (RouteTrigger& trigger : m.triggers) {
                    trigger.base_value = trigger.base_value * 0.5f + 0.1f;
                    trigger.seconds = tick * 0.01;
                    trigger.beats = tick * 0.005;
                }
            }
            bool touchedKept[kControlCount] = {};
            bool touchedFresh[kControlCount] = {};
            const double seconds = tick * 0.01;
            for (TickSide* side : {&kept, &fresh}) {
                if (side == &fresh)
                    BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), engineSide, fresh.plan);
                RouteTickInputs in;
                in.values = values;
                CollectRouteOutputs(m.working, side->outputs, side->outputs, in.values.sent);
                in.controllers = controllers;
                in.random = &side->random;
                in.nowSeconds = seconds;
                in.nowBeats = seconds * 0.5;
                in.engineSide = engineSide;
                const RouteTickState state{&side->plan, side->slewStates, m.slewCoefficients, side->outputs,
                                           m.triggers};
                RunModulationRoutes(m.working, side->target, state, in, side == &kept ? touchedKept : touchedFresh);
            }
            for (int r = 0; r < kModulationRouteCount; ++r) {
                ExpectSameBits(kept.outputs[r], fresh.outputs[r], "output", r);
                ExpectSameBits(kept.slewStates[r], fresh.slewStates[r], "slew", r);
            }
            for (ControlId c : controls)
                ExpectSameBits(ReadControl(kept.target, c), ReadControl(fresh.target, c), "control", c);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Route ticks from a plan kept across ticks (every result it remembers, every settled expression)
// give, bit for bit, what a plan built afresh for each tick gives, while the sources, the
// destinations' values and the clocks hold still for a while and then move; on a voice and on the
// engine's master bus.
TEST(RouteTicks, APlanKeptAcrossTicksGivesWhatAFreshPlanGives)
{
    for (const bool engineSide : {false, true}) {
        SCOPED_TRACE(engineSide ? "master bus" : "voice");
        std::vector<ControlId> controls;
        for (int c = 0; c < kControlCount; ++c) {
            const auto id = static_cast<ControlId>(c);
            if (FindControlDescriptor(id) != nullptr && IsMasterBusControl(id) == engineSide &&
                (engineSide || c < 20 || c == 89 || c == 90 || c == 95 || c == 138 || c == 139))
                controls.push_back(id);
        }
        ASSERT_GE(controls.size(), 10u);
        RunKeptAndFreshPlans(controls, engineSide);
        if (::testing::Test::HasFailure())
            return;
    }
}

// The number of `controls` whose bits differ between two patches.
int ChangedControls(const Patch& before, const Patch& after, const std::vector<ControlId>& controls)
{
    int n = 0;
    for (ControlId c : controls)
        n += std::bit_cast<std::uint32_t>(ReadControl(before, c)) != std::bit_cast<std::uint32_t>(ReadControl(after, c));
    return n;
}

// Voices whose ticks share their results (one engine's voices) give, bit for bit, what each gives
// on its own, whether their sources, clocks, random sequences and captured starts agree or differ,
// and across a change of the working patch. Each tick counts exactly the destinations it left with
// other bits than it found them.
TEST(RouteTicks, VoicesSharingTheirTicksGiveWhatEachGivesAlone)
{
    std::vector<ControlId> controls;
    for (int c = 0; c < kControlCount; ++c) {
        const auto id = static_cast<ControlId>(c);
        if (FindControlDescriptor(id) != nullptr && !IsMasterBusControl(id) &&
            (c < 20 || c == 89 || c == 90 || c == 95 || c == 138 || c == 139))
            controls.push_back(id);
    }
    constexpr int kVoices = 4;
    // The share's entries looked for in one slot, or in the slot of each tick's count: then a
    // voice's stretch finds what the voices before it left at the same tick, and stale entries
    // of ticks one slot cycle earlier.
    for (const bool slotPerTick : {false, true}) {
        SCOPED_TRACE(slotPerTick ? "a slot per tick" : "one slot");
        for (std::uint32_t seed = 1; seed <= 16; ++seed) {
            SCOPED_TRACE(seed);
            Matrix m = RandomMatrix(seed, controls);
            RouteShare share;
            std::uint64_t generation = 7;
            TickSide shared[kVoices];
            TickSide alone[kVoices];
            RouteTrigger triggers[kVoices][kModulationRouteCount];
            for (int k = 0; k < kVoices; ++k) {
                std::copy(std::begin(m.triggers), std::end(m.triggers), triggers[k]);
                // Voices 0 and 1 draw the same random sequence, 2 and 3 their own.
                const std::uint32_t noise = seed * 7919u + static_cast<std::uint32_t>(k < 2 ? 0 : k);
                for (TickSide* side : {&shared[k], &alone[k]}) {
                    side->target = m.working;
                    side->random.Seed(noise);
                    BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), false, side->plan);
                }
            }

            // Every tick's inputs, made first: the voices run a stretch of ticks each, one after
            // the other, as the voice groups render.
            constexpr int kTicks = 400;
            constexpr int kStretch = 10;
            std::mt19937 rng(seed + 2000);
            const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
            std::vector<ExpressionInputs> inputs(kTicks);
            std::vector<float> controller(kTicks);
            ExpressionInputs common;
            float cc = 0.0f;
            for (int tick = 0; tick < kTicks; ++tick) {
                MoveInputs(common, cc, tick, 5, 2, 30, uniform);
                inputs[tick] = common;
                controller[tick] = cc;
            }
            float controllers[128] = {};
            for (int stretch = 0; stretch < kTicks; stretch += kStretch) {
                if (stretch == 150) {
                    // Voice 3's shapes start again from other values, as at a new note of its own.
                    for (RouteTrigger& trigger : triggers[3]) {
                        trigger.base_value = trigger.base_value * 0.5f + 0.1f;
                        trigger.seconds = stretch * 0.01;
                        trigger.beats = stretch * 0.005;
                    }
                    // Voice 1's shapes keep their clocks but start from other values, as a note
                    // struck with the others whose destinations its own routes had moved.
                    for (RouteTrigger& trigger : triggers[1])
                        trigger.base_value = trigger.base_value * 0.75f + 0.05f;
                }
                if (stretch == 250) {
                    // A new working patch: every route moves further, and the voices adopt it.
                    for (ModulationRoute& route : m.working.mod.route) {
                        route.depth *= 0.75f;
                        route.bias += 0.05f;
                    }
                    ++generation;
                    for (int k = 0; k < kVoices; ++k)
                        for (TickSide* side : {&shared[k], &alone[k]})
                            BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), false, side->plan);
                }
                // Every other stretch the voices take turns tick by tick, as voices of one group do.
                const bool turns = (stretch / kStretch) % 2 == 1;
                for (int step = 0; step < kVoices * kStretch; ++step) {
                    const int k = turns ? step % kVoices : step / kStretch;
                    const int tick = stretch + (turns ? step / kVoices : step % kStretch);
                    // Voice 0's inputs are everyone's, except where a voice's own differ for a while.
                    ExpressionInputs values = inputs[tick];
                    if (k > 0 && (tick / 7 + k) % 3 == 0) {
                        values.lfo1 = -values.lfo1 * 0.5f;
                        values.key = values.key * 0.25f;
                        values.env = values.env * 0.5f;
                    }
                    controllers[1] = controller[tick];
                    const double seconds = tick * 0.01;
                    const double clock = k == 2 && tick % 4 == 0 ? seconds + 0.005 : seconds;
                    for (TickSide* side : {&shared[k], &alone[k]}) {
                        const Patch before = side->target;
                        RouteTickInputs in;
                        in.values = values;
                        CollectRouteOutputs(m.working, side->outputs, side->outputs, in.values.sent);
                        in.controllers = controllers;
                        in.random = &side->random;
                        in.nowSeconds = clock;
                        in.nowBeats = clock * 0.5;
                        const bool sharing = side == &shared[k];
                        const RouteTickState state{&side->plan, side->slewStates, m.slewCoefficients, side->outputs,
                                                   triggers[k], sharing ? &share : nullptr, sharing ? generation : 0,
                                               slotPerTick ? static_cast<std::uint32_t>(tick) : 0u};
                        const std::uint32_t changesBefore = side->plan.changes;
                        const std::uint32_t changed = RunModulationRoutes(m.working, side->target, state, in, nullptr);
                        EXPECT_EQ(static_cast<int>(changed), ChangedControls(before, side->target, controls)) << tick;
                        EXPECT_EQ(side->plan.changes, changesBefore + changed);
                    }
                    for (int r = 0; r < kModulationRouteCount; ++r) {
                        ExpectSameBits(shared[k].outputs[r], alone[k].outputs[r], "output", r);
                        ExpectSameBits(shared[k].slewStates[r], alone[k].slewStates[r], "slew", r);
                    }
                    for (ControlId c : controls)
                        ExpectSameBits(ReadControl(shared[k].target, c), ReadControl(alone[k].target, c), "control", c);
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
    }
}

// Two transform routes whose keys agree (the same program on the same inputs, onto destinations of
// one range that hold the same value) keep each its own result from tick to tick: each step
// remembers only what its own route gave.
TEST(RouteTicks, TransformsOnOneKeyKeepTheirOwnResults)
{
    ControlId pair[2] = {kNoControl, kNoControl};
    for (int a = 0; a < 20 && pair[1] == kNoControl; ++a) {
        for (int b = a + 1; b < 20 && pair[1] == kNoControl; ++b) {
            const ControlMapping& ma = MappingOf(static_cast<ControlId>(a));
            const ControlMapping& mb = MappingOf(static_cast<ControlId>(b));
            if (!IsMasterBusControl(static_cast<ControlId>(a)) && !IsMasterBusControl(static_cast<ControlId>(b)) &&
                ma.live && mb.live && ma.fieldOffset >= 0 && mb.fieldOffset >= 0 && ma.min == mb.min &&
                ma.max == mb.max && !ma.exponential && !mb.exponential && !ma.stepped && !mb.stepped &&
                FindControlDescriptor(static_cast<ControlId>(a)) != nullptr &&
                FindControlDescriptor(static_cast<ControlId>(b)) != nullptr)
                pair[0] = static_cast<ControlId>(a), pair[1] = static_cast<ControlId>(b);
        }
    }
    ASSERT_NE(pair[1], kNoControl);
    Matrix m;
    const ControlMapping& mapping = MappingOf(pair[0]);
    const float middle = mapping.min + (mapping.max - mapping.min) * 0.5f;
    const float depths[2] = {0.5f, 0.9f};
    for (int r = 0; r < 2; ++r) {
        WriteControl(m.working, pair[r], middle);
        ModulationRoute& route = m.working.mod.route[r];
        route.enabled = true;
        route.source = ModSourceKind::Expression;
        route.destination = pair[r];
        route.mode = ModMode::Transform;
        route.depth = depths[r];
        route.expression = CompileExpression("x*0.5+velocity*0.2").program;
        m.routes.push_back(static_cast<std::uint64_t>(r));
    }
    TickSide kept;
    TickSide fresh;
    kept.target = fresh.target = m.working;
    BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), false, kept.plan);
    ExpressionInputs values;
    values.velocity = 0.6f;
    for (int tick = 0; tick < 3; ++tick) {
        for (TickSide* side : {&kept, &fresh}) {
            if (side == &fresh)
                BuildRoutePlan(m.working, m.routes.data(), m.routes.size(), false, fresh.plan);
            RouteTickInputs in;
            in.values = values;
            in.random = &side->random;
            const RouteTickState state{&side->plan, side->slewStates, m.slewCoefficients, side->outputs, m.triggers};
            RunModulationRoutes(m.working, side->target, state, in, nullptr);
        }
        for (int r = 0; r < 2; ++r) {
            ExpectSameBits(ReadControl(kept.target, pair[r]), ReadControl(fresh.target, pair[r]), "control", r);
            ExpectSameBits(kept.outputs[r], fresh.outputs[r], "output", r);
        }
    }
    // Both routes moved their destinations, to other values.
    EXPECT_NE(ReadControl(fresh.target, pair[0]), middle);
    EXPECT_NE(ReadControl(fresh.target, pair[0]), ReadControl(fresh.target, pair[1]));
}

// A plain route (no curve, no slew) takes a held source clamped to -1 .. 1, and an absolute one
// from a bipolar source maps it to 0 .. 1 first: a source past its range moves the destination
// as the end of the range does, in either mode.
TEST(RouteTicks, APlainRouteTakesItsHeldSourceWithinItsRange)
{
    constexpr ControlId kDrive = 11; // linear, 0 .. 1
    constexpr ControlId kCutoff = 9; // exponential
    struct Case {
        const char* name;
        ModSourceKind source;
        ModMode mode;
        float past;   // the source's value, past its range
        float within; // the end of the range it is taken as
    };
    const Case cases[] = {
        {"envelope above", ModSourceKind::Envelope, ModMode::Add, 1.6f, 1.0f},
        {"first LFO below", ModSourceKind::Lfo1, ModMode::Add, -2.5f, -1.0f},
        {"second LFO above, absolute", ModSourceKind::Lfo2, ModMode::Absolute, 1.75f, 1.0f},
        {"first LFO below, absolute", ModSourceKind::Lfo1, ModMode::Absolute, -3.0f, -1.0f},
        {"pressure above", ModSourceKind::Pressure, ModMode::Add, 1.4f, 1.0f},
        {"timbre above", ModSourceKind::Timbre, ModMode::Add, 3.0f, 1.0f},
    };
    const auto tick = [](const ModulationRoute& route, ModSourceKind source, float value, float& output) {
        Patch working;
        working.mod.route[0] = route;
        RoutePlan plan;
        const std::uint64_t routes[] = {0};
        BuildRoutePlan(working, routes, 1, false, plan);
        Patch target = working;
        float slewStates[kModulationRouteCount] = {};
        float outputs[kModulationRouteCount] = {};
        NoiseSource random;
        RouteTickInputs in;
        ExpressionInputs& x = in.values;
        // The sources other than the routed one sit where the clamp leaves them alone.
        x.env = x.lfo1 = x.lfo2 = x.pressure = 0.5f;
        x.timbre = 0.0f;
        switch (source) {
        case ModSourceKind::Envelope: x.env = value; break;
        case ModSourceKind::Lfo1: x.lfo1 = value; break;
        case ModSourceKind::Lfo2: x.lfo2 = value; break;
        case ModSourceKind::Pressure: x.pressure = value; break;
        default: x.timbre = value * 2.0f - 1.0f; break; // the route reads timbre * 0.5 + 0.5
        }
        in.random = &random;
        const RouteTickState state{&plan, slewStates, nullptr, outputs, nullptr};
        RunModulationRoutes(working, target, state, in, nullptr);
        output = outputs[0];
        return ReadControl(target, route.destination);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ControlId destination : {kDrive, kCutoff}) {
            const float bias = c.mode == ModMode::Absolute ? 0.1f : 0.0f;
            const ModulationRoute route = Route(c.source, destination, c.mode, 0.3f, bias);
            float pastOutput = 0.0f, withinOutput = 0.0f;
            const float past = tick(route, c.source, c.past, pastOutput);
            const float within = tick(route, c.source, c.within, withinOutput);
            ExpectSameBits(past, within, "control", destination);
            ExpectSameBits(pastOutput, withinOutput, "output", destination);
            // The source moved the destination from the working patch's value.
            EXPECT_NE(std::bit_cast<std::uint32_t>(within),
                      std::bit_cast<std::uint32_t>(ReadControl(Patch{}, destination)));
        }
    }
}

} // namespace
} // namespace kestrune::dsp
