#pragma once
#include "engine/ExpressionEmitter.h"
#include "engine/ExpressionLexer.h"

#include <cstddef>

namespace kestrune::dsp {

struct ExpressionFunction;

// Recursive-descent parser of the expression grammar, from the loosest binding
// to the tightest: sum (+ -), term (* /), unary (- +), power (^, right side a
// unary), primary. Emits instructions as it goes and stops at the first refusal.
class ExpressionParser {
public:
    ExpressionParser(const char* text, std::size_t length, ExpressionProgram& program)
        : lexer_(text, length), emitter_(program)
    {
    }

    // Parses the whole text as one sum. On failure Message() says why and
    // Position() is where compilation stopped (0-based).
    bool ParseExpression();

    const char* Message() const { return message_; }
    std::size_t Position() const { return lexer_.Position(); }
    const ExpressionEmitter& Emitter() const { return emitter_; }

private:
    bool ParseSum();
    bool ParseTerm();
    // operand, then any number of (first|second) operand, grouped from the left.
    bool ParseLeftToRight(bool (ExpressionParser::*operand)(), char first, ExpressionOp firstOp, char second,
                          ExpressionOp secondOp);
    bool ParseUnary();
    bool ParsePower();
    bool ParsePrimary();
    bool ParseNumber(float value);
    bool ParseName();
    bool ParseCall(const ExpressionFunction& function);

    bool ParseMathCall(const ExpressionFunction& function);
    bool ParseSineCall();
    bool ParseOscillateCall();
    bool ParseTimeCall(const ExpressionFunction& function);
    bool ParseSentCall();
    bool ParseRampOrStepCall(const ExpressionFunction& function);
    bool ParseCurveCall(const ExpressionFunction& function);
    bool ParseEnvelopeCall();
    bool ParseLoopCall();

    bool Emit(const char* refusal) { return refusal == nullptr || Fail(refusal); }
    bool Fail(const char* message)
    {
        message_ = message;
        return false;
    }

    ExpressionLexer lexer_;
    ExpressionEmitter emitter_;
    const char* message_ = nullptr;
    int loopNesting_ = 0;
};

} // namespace kestrune::dsp
