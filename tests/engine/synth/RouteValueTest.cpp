/*
 * Checks the arithmetic that turns one route's source value into a control's target and into a
 * reported output. The functions are called directly with hand-picked inputs, so no engine runs.
 * The first test walks a table of modes and compares targets in the control's own units; the
 * second compares outputs, which leave out the bias.
 */
#include "tests/engine/synth/EngineTestSupport.h"

#include "engine/synth/RouteEvaluation.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrune::dsp {
namespace {

using namespace engine_test;

constexpr ControlId kCutoff = 9; // exponential, 20 .. 24000 Hz, 5200 in the default patch
constexpr ControlId kDrive = 11; // linear, 0 .. 1

float CutoffAt(float normalized) { return NormalizedToValue(kCutoff, normalized); }

TEST(RouteValues, TheTargetValueFollowsEachModeOfTheRouteTable)
{
    // Add works on the normalized position, so the expected cutoff is built there: depth 0.2 times
    // source 0.5 moves it by 0.1. The 5200 must equal the cutoff of the Patch{} passed below.
    const float cutoffBase = ValueToNormalized(kCutoff, 5200.0f);
    ModulationRoute transform = ExpressionRoute("x*0.5", kCutoff);
    transform.mode = ModMode::Transform;
    // Depth 0.5 goes halfway from the captured 1000 to the shape's 2000, measured in Hz, giving
    // 1500.
    ModulationRoute shape = ExpressionRoute("rampUp(1,2s)", kCutoff, 0.5f);
    RouteTrigger started;
    started.valid = true;
    started.base_value = 1000.0f;
    struct Case {
        const char* name;
        ModulationRoute route;
        ControlId destination;
        float v;
        bool bipolar;
        const RouteTrigger* trigger;
        float expected;
    };
    const std::vector<Case> cases = {
        {"absolute, unipolar", Route(ModSourceKind::Velocity, kDrive, ModMode::Absolute, 0.5f, 0.25f), kDrive, 0.8f,
         false, nullptr, 0.65f},
        {"absolute, bipolar low end", Route(ModSourceKind::Lfo1, kDrive, ModMode::Absolute, 1.0f), kDrive, -1.0f, true,
         nullptr, 0.0f},
        {"add moves the position", Route(ModSourceKind::Lfo1, kCutoff, ModMode::Add, 0.2f), kCutoff, 0.5f, true,
         nullptr, CutoffAt(cutoffBase + 0.1f)},
        {"add clamps at the top", Route(ModSourceKind::Lfo1, kCutoff, ModMode::Add, 1.0f), kCutoff, 1.0f, true, nullptr,
         24000.0f},
        {"transform sets the value", transform, kCutoff, 3000.0f, true, nullptr, 3000.0f},
        {"shape from its captured start", shape, kCutoff, 2000.0f, true, &started, 1500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ControlDescriptor* descriptor = FindControlDescriptor(c.destination);
        ASSERT_NE(descriptor, nullptr);
        // The tolerance is relative above 1 and absolute below it: 24 Hz at 24000, but 0.001 for
        // drive.
        EXPECT_NEAR(RouteTargetValue(c.route, *descriptor, Patch{}, c.v, c.bipolar, c.trigger), c.expected,
                    1e-3f * std::max(1.0f, c.expected));
    }
}

TEST(RouteValues, TheOutputIsTheDepthScaledSourceOrTheMoveMade)
{
    const ModulationRoute absolute = Route(ModSourceKind::Lfo1, kDrive, ModMode::Absolute, 0.4f, 0.3f);
    const ModulationRoute add = Route(ModSourceKind::Lfo1, kDrive, ModMode::Add, 0.4f, 0.3f);
    ModulationRoute transform = ExpressionRoute("x*0.5", kDrive);
    transform.mode = ModMode::Transform;
    // Bipolar -0.5 maps to 0.25, and 0.25 * 0.4 = 0.1; the bias of 0.3 would have made it 0.4.
    EXPECT_FLOAT_EQ(RouteOutputValue(absolute, kDrive, -0.5f, true, 0.0f, 0.0f), 0.1f) << "bipolar mapped, no bias";
    EXPECT_FLOAT_EQ(RouteOutputValue(add, kDrive, -0.5f, true, 0.0f, 0.0f), -0.2f);
    // A transform reports the change between the last two arguments, 0.5 - 0.2, whatever the
    // source value.
    EXPECT_FLOAT_EQ(RouteOutputValue(transform, kDrive, 0.0f, true, 0.2f, 0.5f), 0.3f);
}

} // namespace
} // namespace kestrune::dsp
