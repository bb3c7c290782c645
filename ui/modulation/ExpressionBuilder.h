#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::desktop::expression_builder {

// The builder's elements, in button order.
enum class Element : std::int32_t {
    Loop = 0,
    Envelope = 1,
    Oscillate = 2,
    RampDown = 3,
    RampUp = 4,
    StepDown = 5,
    StepUp = 6,
    CurveUp = 7,
    CurveDown = 8,
};
inline constexpr int kElementCount = 9;

// The settings of the next element. Fractions are 0..1; `time` counts `unit`s.
struct Settings {
    double depth = 0.5;
    double time = 2.0;
    double attack = 0.2;
    double decay = 0.2;
    double sustain = 0.6;
    double release = 0.2;
    std::int32_t unit = 0; // 0 seconds, 1 milliseconds, 2 beats, 3 bars
    double bend = 0.5;     // -1 concave .. 1 convex
};

// The outcome of one builder step. On a refusal `message` says why, `text` is the old draft and
// nothing else is meaningful.
struct BuilderResult {
    std::string text;
    std::string fragment; // what replaces [rangeStart, rangeEnd) of the old text
    std::string message;
    std::size_t rangeStart = 0; // byte offsets into the old text
    std::size_t rangeEnd = 0;
    bool timingMoved = false; // an ENV took over the time of a ramp or step
};

// Inserts `element` into the draft, or wraps part of it, as the selection [selectionStart,
// selectionEnd) (bytes; equal for none) and the settings say; the result must compile.
BuilderResult ApplyBuilderElement(std::string_view text, std::size_t selectionStart, std::size_t selectionEnd,
                                  Element element, const Settings& settings);

// The settings' time in expression syntax: "2s", "0.5ms", "beats(1)", "bars(1)"; empty for an
// unknown unit.
std::string FormatExpressionTime(const Settings& settings);

// The number with 8 significant digits in the general format, independent of the locale.
std::string FormatBuilderNumber(double value);

// Finite and within 0..1.
bool IsUnitFraction(double value);

} // namespace kestrune::desktop::expression_builder
