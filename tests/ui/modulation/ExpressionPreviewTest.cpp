// The preview model over the real compiler and evaluator: durations, the combination with the
// route's mode, the range limits, the cursors and when a curve is recomputed.
#include "engine/ExpressionCompiler.h"
#include "model/ControlTable.h"
#include "ui/modulation/ExpressionPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

using dsp::ControlId;
using dsp::ModMode;

constexpr ControlId kSaw = 3, kCutoff = 9; // 0..1 linear; 20..24000 Hz exponential

// Compiles a text that is meant to be valid and reports the compiler's error with it, so a typing
// mistake in a table row does not look like a wrong curve.
dsp::ExpressionProgram Program(const char* text)
{
    const auto compiled = dsp::CompileExpression(text);
    EXPECT_TRUE(compiled.program.valid) << text << ": " << compiled.error;
    return compiled.program;
}

// The limits come from the control table, and x is in the control's own units, Hz for the cutoff.
// The clocks and sends stay at their defaults.
dsp::ExpressionInputs InputsFor(ControlId target, float x)
{
    const auto* d = dsp::FindControlDescriptor(target);
    dsp::ExpressionInputs in;
    in.target = target;
    in.x = x;
    in.minimum = d->min;
    in.maximum = d->max;
    return in;
}

// An expression route. Depth 1, bias 0 and a linear curve leave the expression's result as it is,
// so a row names just the setting it is about.
dsp::ModulationRoute RouteOf(ModMode mode, float depth = 1.0f, float bias = 0.0f,
                             dsp::ModCurve curve = dsp::ModCurve::Linear)
{
    dsp::ModulationRoute r;
    r.source = dsp::ModSourceKind::Expression;
    r.mode = mode;
    r.depth = depth;
    r.bias = bias;
    r.curve = curve;
    return r;
}

// A draft with its route and what the preview should make of it.
struct Row {
    const char* what;
    ControlId target;
    dsp::ModulationRoute route;
    const char* text;
    float x;
    float tempo;
    float duration;
    float first; // control units at the start and the end of the curve
    float last;
    bool limited = false; // at the start
};

TEST(ExpressionPreview, CurvesOfDraftsCombinedWithTheirRoute)
{
    // The middle of an exponential range is the geometric mean, about 693 Hz here, not the 12010
    // Hz half way between the limits.
    const float cutoffMiddle = std::sqrt(20.0f * 24000.0f);
    // A transform works in control units: 1000 * 0.5 + 100 = 600 Hz. Absolute first maps 1 to
    // position 1, then 1 * 0.5 + 0.1 = 0.6. Add moves the base position: 0.5 + 0.25 * 0.5 + 0.1 =
    // 0.725, and with the squared curve 0.5 + 0.5 * 0.5 = 0.75. A shape's depth scales its
    // distance from the start, so a fall of 0.4 becomes 0.2 and ends at 0.6. A tempo of 0 counts
    // as 1 BPM, hence the 60 s.
    const Row rows[] = {
        {"no time: 2 s and flat at the scaled value", kSaw, RouteOf(ModMode::Transform), "x * 0.5", 0.8f, 120, 2,
         0.4f, 0.4f},
        {"beats(1) at 120 BPM lasts half a second", kSaw, RouteOf(ModMode::Transform), "rampDown(0.5,beats(1))", 0.8f,
         120, 0.5f, 0.8f, 0.4f},
        {"at a tempo of 0 a beat lasts a minute and the ramp still runs", kSaw, RouteOf(ModMode::Transform),
         "rampDown(0.5,beats(1))", 0.8f, 0, 60, 0.8f, 0.4f},
        {"a transform above the range is clamped at its top", kSaw, RouteOf(ModMode::Transform), "x * 10", 0.5f, 120,
         2, 1.0f, 1.0f, true},
        {"transform depth and bias in control units", kCutoff, RouteOf(ModMode::Transform, 0.5f, 100.0f), "x", 1000,
         120, 2, 600, 600},
        {"a transform ignores the route curve", kSaw, RouteOf(ModMode::Transform, 1, 0, dsp::ModCurve::Squared),
         "x * 0.5", 0.8f, 120, 2, 0.4f, 0.4f},
        {"absolute maps -1..1 to 0..1: 0 is the middle", kCutoff, RouteOf(ModMode::Absolute), "0", 1000, 120, 2,
         cutoffMiddle, cutoffMiddle},
        {"absolute: -1 is the bottom", kSaw, RouteOf(ModMode::Absolute), "-1", 0.5f, 120, 2, 0.0f, 0.0f},
        {"absolute with depth and bias", kSaw, RouteOf(ModMode::Absolute, 0.5f, 0.1f), "1", 0.5f, 120, 2, 0.6f,
         0.6f},
        {"add moves the normalised position", kSaw, RouteOf(ModMode::Add, 0.5f, 0.1f), "0.25", 0.5f, 120, 2, 0.725f,
         0.725f},
        {"add shapes the output with the route curve", kSaw, RouteOf(ModMode::Add, 1, 0, dsp::ModCurve::Squared),
         "0.5", 0.5f, 120, 2, 0.75f, 0.75f},
        {"add below the range is limited", kSaw, RouteOf(ModMode::Add), "-1", 0.2f, 120, 2, 0.0f, 0.0f, true},
        {"a shape is a transform whatever the mode", kSaw, RouteOf(ModMode::Add), "rampDown(0.5,2s)", 0.8f, 120, 2,
         0.8f, 0.4f},
        {"a shape's depth scales its movement from the start", kSaw, RouteOf(ModMode::Add, 0.5f),
         "rampDown(0.5,2s)", 0.8f, 120, 2, 0.8f, 0.6f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpressionPreview preview;
        const auto program = Program(row.text);
        preview.Compute(row.target, row.route, program, InputsFor(row.target, row.x), row.tempo);
        EXPECT_FALSE(preview.IsDirty());
        EXPECT_NEAR(preview.DurationSeconds(), row.duration, 1e-4f);
        const auto start = preview.SampleAt(0.0f);
        const auto end = preview.SampleAt(1.0f);
        // Relative for large values, 0.06 at 600 Hz, where a float cannot hold 1e-4 comfortably,
        // and never below 1e-4 for the controls running from 0 to 1.
        const float tolerance = std::max(1e-4f, std::fabs(row.first) * 1e-4f);
        EXPECT_NEAR(start.value, row.first, tolerance);
        EXPECT_NEAR(end.value, row.last, tolerance);
        EXPECT_EQ(start.limited, row.limited);
        EXPECT_DOUBLE_EQ(end.seconds, preview.DurationSeconds());
        // The curve's ends are the same values as positions, its extremes the values' extremes.
        EXPECT_NEAR(preview.Curve().front(), dsp::ValueToNormalized(row.target, row.first), 1e-4f);
        EXPECT_NEAR(preview.Curve().back(), dsp::ValueToNormalized(row.target, row.last), 1e-4f);
        // The extremes are in control units, unlike the curve and the base, which are positions
        // from 0 to 1. They can be taken from the two ends because no row rises and falls within
        // its curve.
        EXPECT_NEAR(preview.Minimum(), std::min(row.first, row.last), tolerance);
        EXPECT_NEAR(preview.Maximum(), std::max(row.first, row.last), tolerance);
        EXPECT_NEAR(preview.Base(), dsp::ValueToNormalized(row.target, row.x), 1e-6f);
        // Equal ends alone would also fit a curve that moves in between and comes back, so all
        // points are compared.
        if (row.first == row.last) {
            for (float p : preview.Curve())
                EXPECT_NEAR(p, preview.Curve().front(), 1e-5f) << "flat";
        }
    }
}

// The cursor is the elapsed time over the duration. A loop wraps it, 5 s of 2 s being 1 s into a
// pass and so 0.5, while a single ramp goes on to 5 / 2 = 2.5.
TEST(ExpressionPreview, CursorsOfTheRunningExpression)
{
    struct CursorRow {
        const char* text;
        double seconds;
        double beats;
        bool live;
        float tempo;
        float expected;
    };
    // Durations in beats use the beat clock: the 9 s in the fourth row are ignored and 0.5 of 1
    // beat counts. In the last row 3 beats wrap at 2, leaving 1 of 2.
    const CursorRow rows[] = {
        {"LOOP(rampDown(0.5,2s))", 5.0, 0.0, true, 120, 0.5f},  // wraps
        {"rampDown(0.5,2s)", 5.0, 0.0, true, 120, 2.5f},        // runs past the end
        {"rampDown(0.5,2s)", 1.0, 0.0, false, 120, -1.0f},      // not live
        {"rampDown(0.5,beats(1))", 9.0, 0.5, true, 120, 0.5f},  // counted in beats
        {"rampDown(0.5,beats(1))", 0.0, 0.5, true, 0, 0.5f},    // tempo 0 counts as 1 BPM
        {"LOOP(rampDown(0.5,beats(2)))", 0.0, 3.0, true, 60, 0.5f},
    };
    for (const CursorRow& row : rows) {
        SCOPED_TRACE(row.text);
        ExpressionPreview preview;
        // Has to come first, since the cursor is measured against the program and duration of the
        // last Compute.
        preview.Compute(kSaw, RouteOf(ModMode::Transform), Program(row.text), InputsFor(kSaw, 0.5f), row.tempo);
        auto live = InputsFor(kSaw, 0.5f);
        live.seconds = row.seconds;
        live.beats = row.beats;
        EXPECT_NEAR(preview.CursorPosition(live, row.live), row.expected, 1e-5f);
    }
}

// Compute can be called repeatedly with the same inputs at little cost, because it keeps its curve
// until something it compares has moved.
TEST(ExpressionPreview, RecomputesOnlyWhenItsInputsMoveOrItIsInvalidated)
{
    ExpressionPreview preview;
    const auto route = RouteOf(ModMode::Transform);
    auto inputs = InputsFor(kSaw, 0.8f);
    preview.Compute(kSaw, route, Program("x * 0.5"), inputs, 120);
    // Any point would do, as the curve is flat at 0.8 * 0.5. This control runs linearly from 0 to
    // 1, so position and value are the same number.
    ASSERT_NEAR(preview.Curve()[64], 0.4f, 1e-6f);

    // A new program alone keeps the curve (the window invalidates on a draft change).
    preview.Compute(kSaw, route, Program("x * 0.25"), inputs, 120);
    EXPECT_NEAR(preview.Curve()[64], 0.4f, 1e-6f);
    // Marks the curve as out of date; the next Compute replaces it, now with 0.8 * 0.25 = 0.2.
    preview.Invalidate();
    EXPECT_TRUE(preview.IsDirty());
    preview.Compute(kSaw, route, Program("x * 0.25"), inputs, 120);
    EXPECT_NEAR(preview.Curve()[64], 0.2f, 1e-6f);

    struct Change {
        const char* what;
        void (*apply)(dsp::ExpressionInputs&, float&);
    };
    // Each change is one the preview must notice without Invalidate. sent(24) counts from 1 and
    // the array from 0, so it reads sent[23].
    const Change changes[] = {
        {"x", [](dsp::ExpressionInputs& in, float&) { in.x = 0.4f; }},
        {"tempo", [](dsp::ExpressionInputs&, float& tempo) { tempo = 90; }},
        {"a route send", [](dsp::ExpressionInputs& in, float&) { in.sent[23] = 0.5f; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A new preview for each change, so that one change cannot cause the recomputation
        // credited to another.
        ExpressionPreview p;
        auto in = InputsFor(kSaw, 0.8f);
        float tempo = 120;
        p.Compute(kSaw, route, Program("x * 0.5"), in, tempo);
        change.apply(in, tempo);
        // The different program is the probe: if the change went unnoticed the old 0.4 would stay.
        // Recomputed, the curve is at 0.1 for x, 0.2 for the tempo and 0.7 for the send, none of
        // them 0.4.
        p.Compute(kSaw, route, Program("x * 0.25 + sent(24)"), in, tempo);
        EXPECT_NE(p.Curve()[64], 0.4f) << "recomputed";
    }
}

} // namespace
} // namespace kestrune::desktop
