#pragma once
#include "engine/ExpressionInputs.h"
#include "model/ExpressionProgram.h"

#include <cstdint>

namespace kestrune::dsp {

struct ExpressionBaseCache;

// One step of an expression's register form. Each stack slot an operation reads is known when
// the program is compiled, so a step names its first operand's slot, where it also leaves its
// result; the steps keep the program's order.
struct RegisterStep {
    std::uint8_t code = 0; // the register form's own operation codes
    std::uint8_t slot = 0;
    std::uint8_t argument = 0; // an input's byte offset, a sent row or a loop's nesting level
    bool beats = false;        // a timed step counts beats
    float value = 0.0f;        // constant (as stored), unit factor, direction, exponent, loop seconds
    float value2 = 0.0f;       // loop period in beats
};

inline constexpr int kRegisterStepCapacity = 32;

// A well-formed program compiled into register steps: a constant or an input pushed for the next
// operation is folded into that operation, a constant duration's time unit is applied once, and
// no step checks what a well-formed program cannot do. A program with more steps than the
// capacity is not compiled, and runs on the stack interpreter.
struct RegisterProgram {
    RegisterStep steps[kRegisterStepCapacity];
    std::uint8_t count = 0;
    std::int8_t resultSlot = -1; // the stack's top at the end, or -1 when it is empty
    bool compiled = false;
    bool alwaysZero = false; // reads a sent row that does not exist: the program gives 0
    bool framed = false;     // reads where its target stands: it oscillates or returns a shape
    bool returnsShape = false;
};

// Compiles a program into `out`; false (and out.compiled false) when the program is not well
// formed or needs more steps than the capacity. Runs where routes are planned, never per tick.
bool CompileRegisterProgram(const ExpressionProgram& program, RegisterProgram& out) noexcept;

// Runs a compiled program for `program`, with the result and the base cache's use of the stack
// interpreter, bit for bit.
float EvaluateRegisterProgram(const RegisterProgram& compiled, const ExpressionProgram& program,
                              const ExpressionInputs& inputs, ExpressionBaseCache* cache) noexcept;

} // namespace kestrune::dsp
