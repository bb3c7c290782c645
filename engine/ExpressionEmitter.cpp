/*
 * Builds a stack program one instruction at a time while tracking, at compile time, the kind and
 * constant value of each entry the program would have on its stack. Emit takes the typed operands,
 * lets CheckOperands refuse them or type the result, folds constants, records time spans and then
 * writes the instruction. A null return means success, anything else is the refusal message. A
 * loop is bracketed by BeginLoopBody and FinishLoop, which isolate the body's spans to find the
 * period. A refusal can leave program_ partly changed; CompileExpression clears it.
 */
#include "engine/ExpressionEmitter.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionMessages.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {
namespace msg = expression_messages;
namespace {

// The same number caps both clocks: 86400 seconds or 86400 beats.
constexpr float kLongestTimeSeconds = 86400.0f;
constexpr int kMaxOperands = 6;

bool IsTimed(ExpressionOp op)
{
    return op == ExpressionOp::Ramp || op == ExpressionOp::Step || op == ExpressionOp::Oscillator ||
           op == ExpressionOp::Curve || op == ExpressionOp::Envelope;
}

// Position of the duration among the operands, counted from the deepest. It must agree with the
// operand CheckOperands passes to PassesTimeCheck, or Gather would record the wrong value.
int TimeOperandIndex(ExpressionOp op) { return op == ExpressionOp::Envelope ? 4 : 1; }

bool IsConstantNumberIn(const TypedValue& v, float low, float high)
{
    return v.kind == ValueKind::Number && v.constant && v.value >= low && v.value <= high;
}

// Every timed part needs a constant duration; `beats` tells which clock it reads.
bool PassesTimeCheck(const TypedValue& time, bool& beats)
{
    if (!time.constant || (time.kind != ValueKind::Seconds && time.kind != ValueKind::Beats))
        return false;
    // Phrased as a negated range so that a NaN, which fails both comparisons, is refused along
    // with zero and negative times.
    if (!(time.value > 0.0f && time.value <= kLongestTimeSeconds))
        return false;
    beats = time.kind == ValueKind::Beats;
    return true;
}

// The compile-time value of arithmetic on constants is exactly what the
// evaluator would compute at run time.
float Fold(ExpressionOp op, const TypedValue* operands, int count)
{
    // Runs a throwaway program of count pushes followed by the operation: 2 and 3 with Multiply
    // become push 2, push 3, multiply, giving 6. Only raw values go in; the kinds have been
    // settled by CheckOperands.
    ExpressionProgram program;
    for (int i = 0; i < count; ++i) {
        program.instructions[i].op = static_cast<std::uint8_t>(ExpressionOp::PushConstant);
        program.instructions[i].value = operands[i].value;
    }
    program.instructions[count].op = static_cast<std::uint8_t>(op);
    program.count = static_cast<std::uint8_t>(count + 1);
    program.valid = true;
    return EvaluateExpression(program, ExpressionInputs{});
}

} // namespace

const char* ExpressionEmitter::Emit(Operation operation)
{
    if (program_.count >= kMaxExpressionInstructions)
        return msg::kTooComplex;
    const int operandCount = ExpressionOperandCount(operation.op);
    if (depth_ < operandCount)
        return msg::kInvalid;
    // Operands in order, deepest first; unused slots stay default so the checks may read any of them.
    TypedValue operands[kMaxOperands];
    // With a depth of 5 and two operands this copies slots 3 and 4, the top of the stack landing
    // last.
    std::copy(stack_ + depth_ - operandCount, stack_ + depth_, operands);

    TypedValue result;
    bool beats = false;
    if (const char* refusal = CheckOperands(operation, operands, result, beats))
        return refusal;
    const bool allConstant = std::all_of(operands, operands + operandCount, [](const TypedValue& v) { return v.constant; });
    // std::all_of is true for an empty range, so without the operandCount test a PushInput could
    // count as constant. Folding updates only the tracked value; the operand instructions stay in
    // the program and the operation is still emitted.
    if (operandCount > 0 && operation.op <= kLastFoldableOp && allConstant) {
        result.constant = true;
        result.value = Fold(operation.op, operands, operandCount);
    }
    if (IsTimed(operation.op) && !InsideEnvShape())
        Gather(operation.op, operands[TimeOperandIndex(operation.op)], beats);

    // The limit is tested after the operands are popped, so only an operation without operands can
    // be refused on a full stack.
    depth_ -= operandCount;
    if (depth_ == kStackSize)
        return msg::kNestingTooDeep;
    stack_[depth_++] = result;
    // Written field by field into the zeroed slot so equal texts give byte-identical programs.
    ExpressionInstruction& instruction = program_.instructions[program_.count++];
    instruction.op = static_cast<std::uint8_t>(operation.op);
    instruction.value = operation.value;
    instruction.argument = operation.argument;
    instruction.beats = beats;
    return nullptr;
}

const char* ExpressionEmitter::CheckOperands(Operation& operation, const TypedValue* operands, TypedValue& result,
                                             bool& beats)
{
    using K = ValueKind;
    const TypedValue& a = operands[0];
    const TypedValue& b = operands[1];
    result = TypedValue{};
    switch (operation.op) {
    case ExpressionOp::PushConstant:
        result = TypedValue{K::Number, true, false, operation.value};
        return nullptr;
    case ExpressionOp::PushInput:
        result.isX = operation.isX;
        return nullptr;
    case ExpressionOp::Add:
    case ExpressionOp::Subtract:
        // No kind is converted: seconds plus beats is refused, and so is a number plus a shape.
        if (a.kind != b.kind)
            return msg::kAddKinds;
        result.kind = a.kind;
        return nullptr;
    case ExpressionOp::Multiply:
        // A number takes the kind of the other side, so 2 times a duration of 0.5 seconds is still
        // a duration. Two durations, or a duration and a shape, have no valid product.
        if (a.kind == K::Number)
            result.kind = b.kind;
        else if (b.kind == K::Number)
            result.kind = a.kind;
        else if (a.kind == K::Shape && b.kind == K::Shape)
            result.kind = K::Shape;
        else
            return msg::kScaleTime;
        return nullptr;
    case ExpressionOp::Divide:
        if (b.kind != K::Number)
            return msg::kDivideByNumber;
        result.kind = a.kind;
        return nullptr;
    case ExpressionOp::Negate:
        result.kind = a.kind;
        return nullptr;
    case ExpressionOp::TimeUnit:
        if (a.kind != K::Number || !a.constant)
            return msg::kDurationConstant;
        result = TypedValue{operation.unit, true, false, a.value * operation.value};
        return nullptr;
    case ExpressionOp::Level:
        if (a.kind != K::Number)
            return msg::kShapeAmount;
        result.kind = K::Shape;
        return nullptr;
    case ExpressionOp::Ramp:
    case ExpressionOp::Step:
    case ExpressionOp::Oscillator:
        if (a.kind != K::Number)
            return msg::kShapeAmount;
        if (operation.op == ExpressionOp::Oscillator) {
            program_.has_oscillator = true;
            // isX is set by PushInput alone, so the operand has to be the input itself and not
            // arithmetic on it.
            if (operation.value == 1.0f && !a.isX)
                return msg::kTimedSine;
        }
        if (!PassesTimeCheck(b, beats))
            return msg::kTimeRange;
        result.kind = K::Shape;
        return nullptr;
    case ExpressionOp::Curve: {
        if (a.kind != K::Number)
            return msg::kCurveDepth;
        if (!PassesTimeCheck(b, beats))
            return msg::kTimeRange;
        const TypedValue& bend = operands[2];
        if (!IsConstantNumberIn(bend, -1.0f, 1.0f))
            return msg::kCurveBend;
        // The sign keeps the direction and the magnitude holds the bend. With direction 1, bends
        // of -1, 0 and 1 give 0.125, 1 and 8; with direction -1 they give -8, -1 and -0.125.
        const float direction = operation.value;
        operation.value = direction * std::exp2(3.0f * bend.value * direction);
        result.kind = K::Shape;
        return nullptr;
    }
    case ExpressionOp::Envelope:
        for (int i = 0; i < 4; ++i)
            if (!IsConstantNumberIn(operands[i], 0.0f, 1.0f))
                return msg::kEnvFractions;
        // Operand 2 is range-checked above but takes no share of the total. The small excess over
        // 1 absorbs float rounding in fractions meant to add up to exactly 1.
        if (operands[0].value + operands[1].value + operands[3].value > 1.00001f)
            return msg::kEnvTotal;
        if (!PassesTimeCheck(operands[4], beats))
            return msg::kTimeRange;
        if (operands[5].kind != K::Shape)
            return msg::kEnvShape;
        result.kind = K::Shape;
        return nullptr;
    case ExpressionOp::LoopBegin:
        result.constant = true; // the loop's marker, a constant 0
        return nullptr;
    case ExpressionOp::LoopEnd:
        // The first operand is the marker LoopBegin pushed, which is popped here together with the
        // body's shape.
        if (b.kind != K::Shape)
            return msg::kLoopShape;
        result.kind = K::Shape;
        return nullptr;
    case ExpressionOp::Sent:
        return nullptr;
    default: // the math functions
        for (int i = 0; i < ExpressionOperandCount(operation.op); ++i)
            if (operands[i].kind != K::Number)
                return msg::kMathNumbers;
        return nullptr;
    }
}

// Keeps the longest duration and the preview length separately for each clock. An oscillator with
// a period of 0.5 seconds raises the longest to at least 0.5 and the preview to at least 2.
void ExpressionEmitter::Gather(ExpressionOp op, const TypedValue& time, bool beats)
{
    // A preview shows four periods of an oscillator.
    const float factor = op == ExpressionOp::Oscillator ? 4.0f : 1.0f;
    float& longest = beats ? longestBeats_ : longestSeconds_;
    float& preview = beats ? program_.preview_beats : program_.preview_seconds;
    longest = std::max(longest, time.value);
    preview = std::max(preview, factor * time.value);
}

// The caller must keep the returned spans and hand them to FinishLoop. The longest spans restart
// at zero so that they measure the body alone; the preview fields are not reset, since FinishLoop
// overwrites them.
GatheredSpans ExpressionEmitter::BeginLoopBody()
{
    const GatheredSpans outside{longestSeconds_, longestBeats_, program_.preview_seconds, program_.preview_beats};
    longestSeconds_ = 0.0f;
    longestBeats_ = 0.0f;
    return outside;
}

// loopBegin is the index of the LoopBegin instruction, whose period is known only now. If 1 second
// was gathered outside and the body holds an oscillator of 0.5 seconds, the period is 0.5, the
// preview drops from 2 back to 1, and the longest span becomes 1 for any enclosing loop.
const char* ExpressionEmitter::FinishLoop(const GatheredSpans& outside, int loopBegin)
{
    if (!(longestSeconds_ > 0.0f) && !(longestBeats_ > 0.0f))
        return msg::kLoopDuration;
    ExpressionInstruction& begin = program_.instructions[loopBegin];
    begin.value = longestSeconds_;
    begin.value2 = longestBeats_;
    // One loop period replaces the spans gathered inside the body.
    program_.preview_seconds = std::max(longestSeconds_, outside.previewSeconds);
    program_.preview_beats = std::max(longestBeats_, outside.previewBeats);
    longestSeconds_ = std::max(longestSeconds_, outside.longestSeconds);
    longestBeats_ = std::max(longestBeats_, outside.longestBeats);
    program_.has_loop = true;
    return Emit(ExpressionOp::LoopEnd);
}

} // namespace kestrune::dsp
