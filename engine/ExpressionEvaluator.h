#pragma once
#include "engine/ExpressionInputs.h"
#include "model/ExpressionProgram.h"

#include <cstdint>

namespace kestrune::dsp {

// Runs a compiled expression on a small value stack. Real-time safe: no
// allocation, no locks, no exceptions. An invalid or malformed program gives 0;
// with finite inputs the result is finite.
float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs) noexcept;

// The normalised position of an oscillating program's base, kept with the inputs it came from
// (their bits), so a caller that runs the program every tick on a base that seldom moves
// converts it once.
struct ExpressionBaseCache {
    std::uint32_t x = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    ControlId target = kNoControl;
    float position = 0.0f;
    bool valid = false;
};

// True when running the program never pops an empty stack, overfills it, opens more loops than
// it can hold or closes one it did not open, and every operation is known: the evaluator's
// guards against malformed programs then never act.
bool IsWellFormedExpression(const ExpressionProgram& program) noexcept;

// As above, with the same result, taking the base's position from `cache` when the base, range
// and target are those it holds; `wellFormed` is IsWellFormedExpression(program), and a
// well-formed program runs without the guards.
float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs,
                         ExpressionBaseCache& cache, bool wellFormed) noexcept;

} // namespace kestrune::dsp
