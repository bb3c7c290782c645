// One draft from the builder panel's button to the stored route and its preview, as the
// expression window and its owner chain the pieces.
#include "ui/modulation/ExpressionAssignment.h"
#include "ui/modulation/ExpressionBuilder.h"
#include "ui/modulation/ExpressionBuilderPanel.h"
#include "ui/modulation/ExpressionPreview.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::desktop {
namespace {

constexpr dsp::ControlId kSaw = 3;

// Uses the real builder, panel, assignment and preview together, so a text that one of them writes
// and the next cannot read fails here.
TEST(ExpressionDraftFlow, ABuiltLoopIsAppliedAsAShapeRouteAndPreviewedFromTheBase)
{
    dsp::Patch patch;
    patch.mod.route[0].enabled = true; // slot 0 is taken by an LFO route
    patch.mod.route[0].destination = kSaw;
    ExpressionAssignment assignment;
    assignment.Begin(patch, kSaw, -1);
    ASSERT_EQ(assignment.target, kSaw);

    std::string draft = "x";
    ExpressionBuilderPanel panel;
    panel.SetExpressionText(draft);
    // Stands in for the window: it takes over the text on success alone and passes the message to
    // the hint, so a refusal leaves the draft as it was.
    panel.onElement = [&](expression_builder::Element element, const expression_builder::Settings& settings) {
        const auto built = expression_builder::ApplyBuilderElement(draft, 0, 0, element, settings);
        if (built.message.empty())
            draft = built.text;
        panel.SetHint(built.message, !built.message.empty());
    };
    testing::FindAs<juce::TextButton>(panel, "builder-loop")->triggerClick();
    // The click is queued, so the draft changes during this call.
    testing::PumpMessages();
    ASSERT_EQ(draft, "LOOP(rampDown(0.5,2s))");
    EXPECT_FALSE(panel.HintIsError());

    const ExpressionApplyResult applied = assignment.Apply(patch, draft);
    ASSERT_EQ(applied.status, ExpressionApplyResult::kApplied) << applied.message;
    // Slot 0 is enabled already and must not be overwritten, so the route goes to the next one.
    EXPECT_EQ(applied.slot, 1u);
    EXPECT_EQ(applied.route.mode, dsp::ModMode::Transform);
    EXPECT_TRUE(applied.route.expression.returns_shape);
    EXPECT_TRUE(applied.route.expression.has_loop);

    dsp::ExpressionInputs inputs;
    inputs.target = kSaw;
    inputs.x = 0.8f;
    inputs.minimum = 0.0f;
    inputs.maximum = 1.0f;
    ExpressionPreview preview;
    preview.Compute(kSaw, applied.route, applied.route.expression, inputs, 120.0f);
    EXPECT_FLOAT_EQ(preview.DurationSeconds(), 2.0f);
    EXPECT_NEAR(preview.SampleAt(0.0f).value, 0.8f, 1e-5f);
    // The ramp falls by half of its start value over the period, from 0.8 to 0.4, so half way it
    // is at 0.6.
    EXPECT_NEAR(preview.SampleAt(0.5f).value, 0.6f, 1e-5f);
    inputs.seconds = 3.0; // the running loop's second pass, half way through
    // 3 s into a loop of 2 s is 1 s into the second pass, and 1 / 2 = 0.5.
    EXPECT_NEAR(preview.CursorPosition(inputs, true), 0.5f, 1e-6f);
}

} // namespace
} // namespace kestrune::desktop
