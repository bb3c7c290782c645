/*
 * Turns expression text into stack instructions in one pass, without building a tree. Each Parse
 * method consumes its piece of text and has the emitter append the operands before the operation
 * that uses them, so the order of the calls is the order of execution. The emitter answers with a
 * refusal text or null, which Emit turns into a bool; a false result travels up the call chain.
 * The lexer's position is shared by the methods and marks where parsing stopped.
 */
#include "engine/ExpressionParser.h"

#include "engine/ExpressionMessages.h"
#include "engine/ExpressionNames.h"

namespace kestrune::dsp {
namespace msg = expression_messages;
namespace {
constexpr int kMaxLoopNesting = 4;
constexpr int kMatrixRows = 24;
} // namespace

bool ExpressionParser::ParseExpression()
{
    if (!ParseSum())
        return false;
    lexer_.SkipSpaces();
    return lexer_.AtEnd() || Fail(msg::kUnexpectedToken);
}

bool ExpressionParser::ParseSum()
{
    return ParseLeftToRight(&ExpressionParser::ParseTerm, '+', ExpressionOp::Add, '-', ExpressionOp::Subtract);
}

bool ExpressionParser::ParseTerm()
{
    return ParseLeftToRight(&ExpressionParser::ParseUnary, '*', ExpressionOp::Multiply, '/', ExpressionOp::Divide);
}

// Applying the operation as soon as its right operand is emitted groups from the left: 8-3-2 emits
// 8, 3, Subtract, 2, Subtract and gives 3, not 7.
bool ExpressionParser::ParseLeftToRight(bool (ExpressionParser::*operand)(), char first, ExpressionOp firstOp,
                                        char second, ExpressionOp secondOp)
{
    if (!(this->*operand)())
        return false;
    for (;;) {
        ExpressionOp op;
        if (lexer_.Accept(first))
            op = firstOp;
        else if (lexer_.Accept(second))
            op = secondOp;
        else
            return true;
        if (!(this->*operand)() || !Emit(emitter_.Emit(op)))
            return false;
    }
}

// The sign is applied after the whole power, so -2^2 is -(2^2) = -4. The recursion also accepts
// repeated signs such as --2.
bool ExpressionParser::ParseUnary()
{
    if (lexer_.Accept('-'))
        return ParseUnary() && Emit(emitter_.Emit(ExpressionOp::Negate));
    if (lexer_.Accept('+'))
        return ParseUnary();
    return ParsePower();
}

bool ExpressionParser::ParsePower()
{
    if (!ParsePrimary())
        return false;
    // The right side is a unary, so 2^-1 needs no parentheses and 2^3^2 is 2^(3^2).
    if (lexer_.Accept('^'))
        return ParseUnary() && Emit(emitter_.Emit(ExpressionOp::Pow));
    return true;
}

bool ExpressionParser::ParsePrimary()
{
    if (lexer_.Accept('(')) {
        if (!ParseSum())
            return false;
        return lexer_.Accept(')') || Fail(msg::kInvalid);
    }
    float number = 0.0f;
    if (lexer_.ReadNumber(number))
        return ParseNumber(number);
    return ParseName();
}

bool ExpressionParser::ParseNumber(float value)
{
    if (!Emit(emitter_.EmitConstant(value)))
        return false;
    // The suffix acts on the constant just emitted: 500ms is 500 * 0.001 = 0.5 seconds.
    if (lexer_.AcceptDirectly("ms"))
        return Emit(emitter_.EmitTimeUnit(0.001f, ValueKind::Seconds));
    if (lexer_.AcceptDirectly("s"))
        return Emit(emitter_.EmitTimeUnit(1.0f, ValueKind::Seconds));
    return true;
}

bool ExpressionParser::ParseName()
{
    // Remembered so that a refused bare name can be reported at its first character; without the
    // rewind Position() would point behind it.
    const std::size_t start = lexer_.Position();
    char name[kMaxExpressionNameLength + 1];
    const std::size_t length = lexer_.ReadName(name);
    if (length == 0 || length > kMaxExpressionNameLength) {
        lexer_.Rewind(start);
        return Fail(msg::kUnknownName);
    }
    if (lexer_.Accept('(')) {
        const ExpressionFunction* function = FindExpressionFunction(name);
        return function != nullptr ? ParseCall(*function) : Fail(msg::kInvalid);
    }
    float constant = 0.0f;
    if (FindExpressionConstant(name, constant))
        return Emit(emitter_.EmitConstant(constant));
    bool isX = false;
    const int input = FindExpressionInput(name, isX);
    if (input >= 0)
        return Emit(emitter_.EmitInput(static_cast<std::uint8_t>(input), isX));
    lexer_.Rewind(start);
    return Fail(msg::kInvalid);
}

bool ExpressionParser::ParseCall(const ExpressionFunction& function)
{
    switch (function.form) {
    case FunctionForm::Math: return ParseMathCall(function);
    case FunctionForm::Sine: return ParseSineCall();
    case FunctionForm::Oscillate: return ParseOscillateCall();
    case FunctionForm::TimeUnit: return ParseTimeCall(function);
    case FunctionForm::Sent: return ParseSentCall();
    case FunctionForm::RampOrStep: return ParseRampOrStepCall(function);
    case FunctionForm::Curve: return ParseCurveCall(function);
    case FunctionForm::Envelope: return ParseEnvelopeCall();
    case FunctionForm::Loop: return ParseLoopCall();
    }
    // Each form returns above; this answers a form value outside the enum.
    return Fail(msg::kInvalid);
}

bool ExpressionParser::ParseMathCall(const ExpressionFunction& function)
{
    // Arguments are emitted as written, so the last one ends on top of the stack, which is the
    // order Clamp expects for value, low and high.
    for (int i = 0; i < function.arguments; ++i) {
        if (i > 0 && !lexer_.Accept(','))
            return Fail(msg::kInvalid);
        if (!ParseSum())
            return false;
    }
    if (!lexer_.Accept(')'))
        return Fail(msg::kInvalid);
    return Emit(emitter_.Emit(function.op));
}

// sin(a) is the math sine; sin(x, period) oscillates around the base value.
bool ExpressionParser::ParseSineCall()
{
    if (!ParseSum())
        return false;
    if (lexer_.Accept(',')) {
        // A more specific refusal from inside the period is replaced here by the oscillator's own
        // text.
        if (!ParseSum() || !lexer_.Accept(')'))
            return Fail(msg::kOscillatorPeriod);
        return Emit(emitter_.Emit(ExpressionOp::Oscillator, 1.0f));
    }
    if (!lexer_.Accept(')'))
        return Fail(msg::kInvalid);
    return Emit(emitter_.Emit(ExpressionOp::Sine));
}

bool ExpressionParser::ParseOscillateCall()
{
    if (!ParseSum())
        return false;
    if (!lexer_.Accept(','))
        return Fail(msg::kOscillateNeedsPeriod);
    if (!ParseSum() || !lexer_.Accept(')'))
        return Fail(msg::kOscillatorPeriod);
    return Emit(emitter_.Emit(ExpressionOp::Oscillator, 0.0f));
}

bool ExpressionParser::ParseTimeCall(const ExpressionFunction& function)
{
    if (!ParseSum() || !lexer_.Accept(')'))
        return Fail(msg::kTimeFunction);
    return Emit(emitter_.EmitTimeUnit(function.value, function.unit));
}

// The row is read as written, one or two digits, not as an expression.
bool ExpressionParser::ParseSentCall()
{
    lexer_.SkipSpaces();
    char row[kMaxExpressionNameLength + 1];
    const std::size_t length = lexer_.ReadName(row);
    // The parenthesis is only looked at here and consumed once the row has passed, so a refused
    // row leaves the position before it.
    if (length < 1 || length > 2 || !lexer_.Sees(')'))
        return Fail(msg::kSentSlot);
    int number = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (row[i] < '0' || row[i] > '9')
            return Fail(msg::kSentDigits);
        number = number * 10 + (row[i] - '0');
    }
    if (number < 1 || number > kMatrixRows)
        return Fail(msg::kSentRange);
    lexer_.Accept(')');
    // Rows are written from 1 but stored from 0: sent(24) carries 23.
    return Emit(emitter_.Emit(ExpressionOp::Sent, static_cast<float>(number - 1)));
}

bool ExpressionParser::ParseRampOrStepCall(const ExpressionFunction& function)
{
    if (!ParseSum())
        return false;
    if (lexer_.Accept(',')) {
        // Refused at the comma, before the time is read, because the envelope supplies the span.
        if (emitter_.InsideEnvShape())
            return Fail(msg::kEnvOwnsTiming);
        if (!ParseSum() || !lexer_.Accept(')'))
            return Fail(msg::kShapeTime);
        return Emit(emitter_.Emit(function.op, function.value));
    }
    if (!lexer_.Accept(')'))
        return Fail(msg::kShapeAmountClose);
    // Without a time a step is an immediate offset; a ramp needs the span of an enclosing ENV.
    if (function.op == ExpressionOp::Ramp && !emitter_.InsideEnvShape())
        return Fail(msg::kStandaloneRamp);
    return Emit(emitter_.Emit(ExpressionOp::Level, function.value));
}

bool ExpressionParser::ParseCurveCall(const ExpressionFunction& function)
{
    for (int i = 0; i < 3; ++i) {
        if (!ParseSum() || !lexer_.Accept(i < 2 ? ',' : ')'))
            return Fail(msg::kCurveArguments);
    }
    return Emit(emitter_.Emit(ExpressionOp::Curve, function.value));
}

bool ExpressionParser::ParseEnvelopeCall()
{
    // The first five arguments land in operand order A, D, S, R and time, with the shape sixth on
    // top.
    for (int i = 0; i < 5; ++i) {
        if (!ParseSum() || !lexer_.Accept(','))
            return Fail(msg::kEnvArguments);
    }
    // Only the shape argument counts as inside the envelope, so a ramp there may omit its time.
    // The state is left before the result is tested, which keeps enter and leave paired on a
    // failed parse.
    emitter_.EnterEnvShape();
    const bool parsed = ParseSum();
    emitter_.LeaveEnvShape();
    if (!parsed)
        return false;
    if (!lexer_.Accept(')'))
        return Fail(msg::kEnvClose);
    return Emit(emitter_.Emit(ExpressionOp::Envelope));
}

bool ExpressionParser::ParseLoopCall()
{
    // Checked before descending: with four loops open, a fifth is refused before it emits
    // anything.
    if (loopNesting_ == kMaxLoopNesting)
        return Fail(msg::kLoopNesting);
    const GatheredSpans outside = emitter_.BeginLoopBody();
    // LoopBegin goes out before its body, when the period is not yet known. Its index is kept so
    // that FinishLoop can get back to it, together with the spans gathered outside the loop.
    const int loopBegin = emitter_.InstructionCount();
    if (!Emit(emitter_.Emit(ExpressionOp::LoopBegin)))
        return false;
    ++loopNesting_;
    const bool parsed = ParseSum() && lexer_.Accept(')');
    --loopNesting_;
    // The nesting limit can only be hit inside a body; it keeps its own message.
    if (!parsed)
        return message_ == msg::kLoopNesting ? false : Fail(msg::kLoopBody);
    return Emit(emitter_.FinishLoop(outside, loopBegin));
}

} // namespace kestrune::dsp
