/*
 * Samples a compiled expression, shaped by its route, into a normalised curve with its lowest and
 * highest control values. Compute stores the draft and inputs that the other methods read, so it
 * comes first. Evaluate gives the route's raw output and ToControlValue limits it to the control's
 * range. SampleAt follows the same path for a single point, while CursorPosition needs only the
 * timing.
 */
#include "ui/modulation/ExpressionPreview.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ModulationShapes.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrune::desktop {
namespace {

// A NaN comes out as `lo`, because std::max keeps its first argument when the comparison fails.
float ClampTo(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

} // namespace

// Target, route, program and range are stored on every call, but a change in these alone keeps the
// old curve until Invalidate is called.
void ExpressionPreview::Compute(dsp::ControlId newTarget, const dsp::ModulationRoute& newRoute,
                                const dsp::ExpressionProgram& newProgram, const dsp::ExpressionInputs& newInputs,
                                float tempoBpm)
{
    target = newTarget;
    route = newRoute;
    program = newProgram;
    low = newInputs.minimum;
    high = newInputs.maximum;
    if (!dirty && newInputs.x == lastX && tempoBpm == tempo &&
        std::memcmp(newInputs.sent, inputs.sent, sizeof inputs.sent) == 0)
        return;
    dirty = false;
    lastX = newInputs.x;
    inputs = newInputs;
    tempo = tempoBpm;

    duration = program.DurationSeconds(tempo);
    base = dsp::ValueToNormalized(target, inputs.x);
    // The extremes start swapped so that the first sample within the range replaces both.
    minimum = high;
    maximum = low;
    dsp::ExpressionInputs at = inputs;
    for (int j = 0; j < kSampleCount; ++j) {
        // Dividing by 128 puts the last sample on the full duration: over 2 s, j = 64 falls at 1
        // s, which is beat 2 at 120 BPM.
        at.seconds = static_cast<double>(duration) * j / (kSampleCount - 1);
        at.beats = at.seconds * Tempo() / 60.0;
        const float v = ToControlValue(Evaluate(at));
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        curve[static_cast<std::size_t>(j)] = dsp::ValueToNormalized(target, v);
    }
}

bool ExpressionPreview::SetsValue() const
{
    return route.mode == dsp::ModMode::Transform || program.returns_shape;
}

// A tempo of 0 (or any below 1) counts as 1 BPM, as the program's duration counts it; without
// that the beats would stand still along a curve that the duration stretches to a minute.
double ExpressionPreview::Tempo() const
{
    // std::clamp would let a NaN through, hence the test for a finite tempo first.
    return std::isfinite(tempo) ? std::clamp(tempo, 1.0f, 1000.0f) : 120.0f;
}

float ExpressionPreview::Evaluate(const dsp::ExpressionInputs& at) const
{
    float a = dsp::EvaluateExpression(program, at);
    if (route.mode != dsp::ModMode::Transform && !program.returns_shape)
        a = dsp::ApplyModCurve(a, route.curve);
    // A shape takes precedence over the route mode. Without an oscillator, depth blends from x
    // towards the shape: x 0.2, shape 0.8 and depth 0.5 give 0.5 before bias.
    if (program.returns_shape) {
        a = program.has_oscillator ? dsp::InterpolateControlValue(target, at.x, a, route.depth)
                                   : (a - at.x) * route.depth + at.x;
        return a + route.bias;
    }
    if (route.mode == dsp::ModMode::Transform)
        return a * route.depth + route.bias;
    // Maps -1..1 onto 0..1, so an output of 0 lands on 0.5.
    if (route.mode == dsp::ModMode::Absolute)
        a = a * 0.5f + 0.5f;
    const float from = route.mode == dsp::ModMode::Add ? dsp::ValueToNormalized(target, at.x) : 0.0f;
    return a * route.depth + from + route.bias;
}

float ExpressionPreview::ToControlValue(float output) const
{
    if (SetsValue())
        return ClampTo(output, low, high);
    return dsp::NormalizedToValue(target, ClampTo(output, 0.0f, 1.0f));
}

float ExpressionPreview::CursorPosition(const dsp::ExpressionInputs& at, bool live) const
{
    double elapsed = program.preview_seconds == 0.0f && program.preview_beats > 0.0f ? at.beats * 60.0 / Tempo()
                                                                                       : at.seconds;
    if (!live || !(duration > 0.0f))
        return -1.0f;
    if (program.has_loop) {
        // fmod keeps the sign, so a negative time needs one more duration: -0.5 s in a 2 s loop
        // becomes 1.5 s, fraction 0.75. Without a loop the fraction can pass 1.
        elapsed = std::fmod(elapsed, static_cast<double>(duration));
        if (elapsed < 0.0)
            elapsed += duration;
    }
    return static_cast<float>(elapsed / duration);
}

ExpressionPreview::Sample ExpressionPreview::SampleAt(float fraction) const
{
    dsp::ExpressionInputs at = inputs;
    at.seconds = static_cast<double>(duration) * fraction;
    at.beats = Tempo() * at.seconds / 60.0;
    const float g = Evaluate(at);
    const float h = ToControlValue(g);
    Sample sample;
    sample.value = h;
    sample.seconds = at.seconds;
    // Compares in the unit the output has: control units against their clamped value, otherwise
    // the normalised position against 0..1.
    sample.limited = SetsValue() ? g != h : (g < 0.0f || g > 1.0f);
    return sample;
}

} // namespace kestrune::desktop
