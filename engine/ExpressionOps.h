#pragma once
#include "model/ExpressionProgram.h"

#include <cstdint>

namespace kestrune::dsp {

// Operation codes of ExpressionInstruction::op. Operands are popped from the
// value stack (the last operand is the top) and one result is pushed.
enum class ExpressionOp : std::uint8_t {
    PushConstant = 0, // value
    PushInput = 1,    // input number `argument` (0..9)
    Add = 2,
    Subtract = 3,
    Multiply = 4,
    Divide = 5, // 0 for a divisor of magnitude 1e-8 or less
    Negate = 6,
    Sine = 7,
    Cosine = 8,
    Tanh = 9,
    Abs = 10,
    Min = 11,
    Max = 12,
    Clamp = 13, // value, low, high
    Tan = 14,
    Ln = 15,
    Log10 = 16,
    Log2 = 17,
    Exp = 18,
    Exp2 = 19,
    Sqrt = 20,
    Pow = 21,
    Floor = 22,
    Ceil = 23,
    Round = 24,
    Asin = 25,
    Acos = 26,
    Atan = 27,
    Sign = 28,
    Lerp = 29,       // a, b, t
    TimeUnit = 30,   // a * value (1 seconds, 0.001 ms, 1 beats, 4 bars)
    Level = 31,      // amount; value is the direction +1 / -1
    Ramp = 32,       // amount, duration
    Step = 33,       // amount, duration
    Oscillator = 34, // amount, period; value 1 is the timed sine of x
    Envelope = 35,   // attack, decay, sustain, release, duration, shape
    LoopBegin = 36,  // value: period in seconds, value2: period in beats
    LoopEnd = 37,    // marker, body
    Curve = 38,      // depth, duration, bend; value: signed exponent
    Sent = 39,       // value: matrix row 0..23
};

inline constexpr std::uint8_t kLastExpressionOp = 39;
static_assert(static_cast<std::uint8_t>(ExpressionOp::Sent) == kExpressionOpSent, "the sound model reads sent() by this code");
// Last operation that is plain arithmetic on numbers and can be folded at compile time.
inline constexpr ExpressionOp kLastFoldableOp = ExpressionOp::Lerp;

// How many values an operation takes from the stack.
constexpr int ExpressionOperandCount(ExpressionOp op)
{
    switch (op) {
    case ExpressionOp::PushConstant:
    case ExpressionOp::PushInput:
    case ExpressionOp::LoopBegin:
    case ExpressionOp::Sent:
        return 0;
    case ExpressionOp::Add:
    case ExpressionOp::Subtract:
    case ExpressionOp::Multiply:
    case ExpressionOp::Divide:
    case ExpressionOp::Min:
    case ExpressionOp::Max:
    case ExpressionOp::Pow:
    case ExpressionOp::Ramp:
    case ExpressionOp::Step:
    case ExpressionOp::Oscillator:
    case ExpressionOp::LoopEnd:
        return 2;
    case ExpressionOp::Clamp:
    case ExpressionOp::Lerp:
    case ExpressionOp::Curve:
        return 3;
    case ExpressionOp::Envelope:
        return 6;
    default:
        return 1;
    }
}

} // namespace kestrune::dsp
