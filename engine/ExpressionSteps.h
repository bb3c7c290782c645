#pragma once
#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionInputs.h"
#include "model/ControlMapping.h"
#include "model/ControlTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

// The steps every form of a running expression shares (the stack interpreter and the register
// form), kept in one place so both give the same bits.
namespace kestrune::dsp::expression_steps {

inline constexpr int kValueStackSize = 16;
inline constexpr int kLoopStackSize = 4;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// How a value goes onto the stack: one that is not finite is stored as 0.
inline float Stored(float v) { return std::isfinite(v) ? v : 0.0f; }

// Where each named input sits in ExpressionInputs, so a read is one load.
inline constexpr std::size_t kInputOffsets[kExpressionInputCount] = {
    offsetof(ExpressionInputs, x),        offsetof(ExpressionInputs, env),      offsetof(ExpressionInputs, lfo1),
    offsetof(ExpressionInputs, lfo2),     offsetof(ExpressionInputs, velocity), offsetof(ExpressionInputs, key),
    offsetof(ExpressionInputs, pressure), offsetof(ExpressionInputs, timbre),   offsetof(ExpressionInputs, random),
    offsetof(ExpressionInputs, cc)};

static_assert(kInputOffsets[kExpressionInputRandom] == offsetof(ExpressionInputs, random));
// Named input i is the i-th float of ExpressionInputs (kept keys index their words by offset).
static_assert([] {
    for (int i = 0; i < kExpressionInputCount; ++i)
        if (kInputOffsets[i] != static_cast<std::size_t>(i) * sizeof(float))
            return false;
    return true;
}());
static_assert(kInputOffsets[kExpressionInputCc] == offsetof(ExpressionInputs, cc));

// The input at a byte offset of kInputOffsets.
inline float InputAt(const ExpressionInputs& in, std::size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, reinterpret_cast<const char*>(&in) + offset, sizeof value);
    return value;
}

inline float InputValue(const ExpressionInputs& in, int index)
{
    if (index < 0 || index >= kExpressionInputCount)
        return 0.0f;
    return InputAt(in, kInputOffsets[index]);
}

// Where the target stands: its base value inside its range and, for programs
// with an oscillator, that base as a normalised position. Shapes of such
// programs are expressed as normalised offsets from the base so that they add
// up with the oscillator.
struct TargetFrame {
    float base = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float range = 1e-9f;
    float normalizedBase = 0.0f;
    ControlId target = kNoControl;
    bool hasDescriptor = false;
    bool oscillating = false;

    // The frame of a program that neither oscillates nor returns a shape: nothing reads it.
    TargetFrame() = default;

    TargetFrame(const ExpressionProgram& program, const ExpressionInputs& in, ExpressionBaseCache* cache)
        : minimum(in.minimum), maximum(in.maximum), target(in.target),
          oscillating(program.has_oscillator)
    {
        base = in.x > maximum ? maximum : (in.x < minimum ? minimum : in.x);
        range = maximum - minimum;
        if (!(range >= 1e-9f))
            range = 1e-9f;
        // Only an oscillating frame converts through the target's mapping.
        if (!oscillating)
            return;
        hasDescriptor = target < kControlCount && MappingOf(target).live;
        if (cache == nullptr) {
            normalizedBase = BasePosition();
            return;
        }
        const auto x = std::bit_cast<std::uint32_t>(in.x);
        const auto lo = std::bit_cast<std::uint32_t>(minimum);
        const auto hi = std::bit_cast<std::uint32_t>(maximum);
        if (!cache->valid || cache->x != x || cache->minimum != lo || cache->maximum != hi || cache->target != target)
            *cache = ExpressionBaseCache{x, lo, hi, target, BasePosition(), true};
        normalizedBase = cache->position;
    }

    float BasePosition() const
    {
        return hasDescriptor ? MappedToNormalized(MappingOf(target), base) : (base - minimum) / range;
    }

    // Control value reached by a shape fraction v of the room from the base.
    float ShapeTarget(float v) const
    {
        return v >= 0.0f ? base + v * (maximum - base) : base + v * (base - minimum);
    }

    float ToNormalized(float value) const
    {
        return hasDescriptor ? MappedToNormalized(MappingOf(target), value) : (value - minimum) / range;
    }

    float FromNormalized(float n) const
    {
        return hasDescriptor ? NormalizedToMapped(MappingOf(target), n) : n * range + minimum;
    }

    // A level, ramp, step or curve result as it goes onto the stack.
    float ShapeResult(float v) const
    {
        return oscillating ? ToNormalized(ShapeTarget(v)) - normalizedBase : v;
    }

    // The program's value from the top of its stack r.
    float Result(float r, bool returnsShape) const
    {
        if (!returnsShape)
            return r;
        const float value = oscillating ? FromNormalized(std::clamp(r + normalizedBase, 0.0f, 1.0f))
                                        : ShapeTarget(std::clamp(r, -1.0f, 1.0f));
        return std::isfinite(value) ? value : 0.0f;
    }
};

struct Clock {
    double seconds;
    double beats;
};

// Fraction of a timed part's duration that has elapsed, 0..1.
inline float Progress(double elapsed, float duration)
{
    if (!(duration > 0.0f))
        return 0.0f;
    double p = elapsed / duration;
    if (p < 0.0)
        p = 0.0;
    else if (p > 1.0)
        p = 1.0;
    return static_cast<float>(p);
}

// Attack / decay / sustain / release over one span, as fractions of that span.
inline float EnvelopeLevel(double elapsed, float duration, float a, float d, float s, float r)
{
    const double q = duration > 0.0f ? elapsed / duration : 1.0;
    if (!(q >= 0.0 && q < 1.0))
        return 0.0f;
    double level = s;
    if (a > 0.0f && q < a)
        level = q / a;
    else if (d > 0.0f && q < static_cast<double>(a) + d)
        level = (q - a) * (static_cast<double>(s) - 1.0) / d + 1.0;
    else if (r > 0.0f && q > 1.0 - r)
        level = (1.0 - q) * s / r;
    return static_cast<float>(level);
}

// Wraps the clock for a loop body; false when the loop has no positive period.
// The longer of the seconds and the beats period wins.
inline bool WrapClock(double periodSeconds, double periodBeats, float bpm, double& seconds, double& beats)
{
    const double tempo = std::isfinite(bpm) ? std::clamp(bpm, 1.0f, 1000.0f) : 120.0f;
    if (periodBeats > 0.0 && periodBeats * 60.0 / tempo >= periodSeconds) {
        beats = std::fmod(std::max(beats, 0.0), periodBeats);
        seconds = beats * 60.0 / tempo;
        return true;
    }
    if (!(periodSeconds > 0.0))
        return false;
    seconds = std::fmod(std::max(seconds, 0.0), periodSeconds);
    beats = seconds * tempo / 60.0;
    return true;
}

// The oscillator's value: a sine over the period with the room the base leaves.
inline float OscillatorValue(double elapsed, float amount, float period, float direction, float normalizedBase)
{
    const double phase = period > 0.0f ? elapsed / period : 0.0;
    const double wave = std::sin(kTwoPi * (phase - std::floor(phase)));
    const float c = normalizedBase;
    const float room = std::max(std::min(c, 1.0f - c), 0.0f);
    const float k = direction == 1.0f ? 1.0f : Clamp01(amount);
    return static_cast<float>(wave) * room * k;
}

// A curve's shape fraction before the frame: the bend is already folded into the exponent.
inline float CurveValue(double elapsed, float depth, float duration, float exponent)
{
    const float p = Progress(elapsed, duration);
    const float e = std::fabs(exponent);
    const float magnitude = Clamp01(depth) * (e != 1.0f ? std::pow(p, e) : p);
    return exponent < 0.0f ? -magnitude : magnitude;
}

inline float Divided(float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; }
inline float LogOf(float a) { return a > 0.0f ? std::log(a) : 0.0f; }
inline float Log10Of(float a) { return a > 0.0f ? std::log10(a) : 0.0f; }
inline float Log2Of(float a) { return a > 0.0f ? std::log2(a) : 0.0f; }
inline float SignOf(float a) { return a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f); }
inline float ClampBetween(float v, float lo, float hi) { return std::clamp(v, std::min(lo, hi), std::max(lo, hi)); }

} // namespace kestrune::dsp::expression_steps
