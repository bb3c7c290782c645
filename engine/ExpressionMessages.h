/*
 * Holds the texts with which expressions are refused. ExpressionParser::Fail stores one of these
 * pointers as the message and returns false, and each caller up the chain then stops or replaces
 * it with a wider text. Where a refusal is replaced, the last one stored is what Message()
 * returns. Limits such as 24 rows or 4 loops are spelled out in the wording, so a changed limit
 * needs its text changed with it.
 */
#pragma once

// The compiler's refusals, shown to the user as they are.
namespace kestrune::dsp::expression_messages {

inline constexpr const char* kTooLong = "expression too long (255 characters maximum)";
// Given when no name can be read or it is longer than kMaxExpressionNameLength; a readable name
// that matches nothing gets kInvalid instead.
inline constexpr const char* kUnknownName = "unknown or overly long name";
inline constexpr const char* kInvalid = "invalid expression";
// A complete sum was read but text remains, as in 1) where the parenthesis has no partner.
inline constexpr const char* kUnexpectedToken = "unexpected token";
inline constexpr const char* kReturnsDuration = "expression must return a value or a shape, not a duration";
inline constexpr const char* kTooComplex = "expression too complex (64 instructions maximum)";
inline constexpr const char* kNestingTooDeep = "expression nesting too deep";
inline constexpr const char* kAddKinds =
    "add shapes to shapes or numbers to numbers; a shape already includes its starting value";
inline constexpr const char* kScaleTime = "scale a time with a number";
inline constexpr const char* kDivideByNumber = "divide a shape or time by a number";
inline constexpr const char* kMathNumbers = "math functions use numbers; scale or combine shapes with operators";
inline constexpr const char* kDurationConstant = "duration must be a constant calculation";
inline constexpr const char* kTimeRange = "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400";
inline constexpr const char* kShapeAmount = "shape amount must be a number";
inline constexpr const char* kTimedSine = "timed sine uses input or x; use oscillate(amount,time) for a depth";
inline constexpr const char* kCurveDepth = "curve depth must be a number";
inline constexpr const char* kCurveBend = "curve bend must be a constant from -1 (concave) to 1 (convex); 0 is linear";
inline constexpr const char* kEnvFractions = "ENV A/D/R are duration fractions and S is a level, all 0..1";
inline constexpr const char* kEnvTotal = "ENV attack + decay + release fractions must total at most 1";
inline constexpr const char* kEnvShape = "ENV wraps a shape such as rampDown(0.5) or sine(input,500ms)";
inline constexpr const char* kLoopShape = "LOOP wraps a timed shape or ENV";
// The three sent() texts follow the order of the checks: sent(100) has too many characters,
// sent(ab) has no digits and sent(25) is out of range.
inline constexpr const char* kSentSlot = "sent(row) needs a matrix slot from 1 to 24";
inline constexpr const char* kSentDigits = "use the row number in sent(1..24)";
inline constexpr const char* kSentRange = "matrix slots are numbered 1 to 24";
inline constexpr const char* kTimeFunction = "time function needs one numeric argument";
// ParseLoopCall compares the stored message with this pointer, not with its characters, so the
// nesting refusal must keep using this constant to survive the enclosing loops.
inline constexpr const char* kLoopNesting = "LOOP nesting limit is 4";
inline constexpr const char* kLoopBody = "LOOP(expression) needs one timed shape";
inline constexpr const char* kLoopDuration = "LOOP needs a duration from a ramp, step, oscillator or ENV";
inline constexpr const char* kEnvArguments = "ENV(A,D,S,R,time,shape) needs six arguments";
inline constexpr const char* kEnvClose = "expected ) after ENV shape";
inline constexpr const char* kCurveArguments = "CurveUp/CurveDown(depth,time,bend) needs three arguments";
inline constexpr const char* kEnvOwnsTiming = "ENV owns ramp/step timing; omit the inner time";
inline constexpr const char* kShapeTime = "shape requires amount and time";
inline constexpr const char* kShapeAmountClose = "expected ) after shape amount";
inline constexpr const char* kStandaloneRamp = "standalone ramp requires time, e.g. rampDown(0.5,2s)";
inline constexpr const char* kOscillatorPeriod = "oscillator needs input/depth and a period";
inline constexpr const char* kOscillateNeedsPeriod = "oscillate(amount,time) needs a period";

} // namespace kestrune::dsp::expression_messages
