#pragma once
#include "engine/ExpressionInputs.h"
#include "engine/ExpressionRegisters.h"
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

// The numbers of the named inputs a caller makes only for a program that reads them (the bits
// of ExpressionRun::reads).
inline constexpr int kExpressionInputRandom = 8;
inline constexpr int kExpressionInputCc = 9;

// What a caller that runs one program every tick keeps of it: its register form, whether it is
// well formed, which inputs decide its result, the position of its base and its last result.
struct ExpressionRun {
    RegisterProgram registers;
    ExpressionBaseCache base;
    std::uint32_t key[kExpressionInputCount + 2] = {}; // bits of the deciding inputs, then of the range
    std::uint8_t readOffsets[kExpressionInputCount] = {}; // where the deciding inputs sit, in order
    std::uint8_t readCount = 0;
    ControlId keyTarget = kNoControl;
    float result = 0.0f;
    // A program whose timed parts all have constant durations (ramps, steps, curves, envelopes;
    // no oscillator, loop or sent value) holds its result once both clocks have passed them:
    // from then on it decides as a timeless one. A clock no part counts on settles at once.
    double settleSeconds = 0.0;
    double settleBeats = 0.0;
    std::uint16_t reads = 0; // the named inputs that decide the result, one bit each (x always)
    bool wellFormed = false;
    bool finiteConstants = false; // every constant it pushes is finite: pushed as it stands
    bool timeless = false; // no clock, loop or sent value: the named inputs, range and target decide
    bool settles = false;  // timed, but with the settling times above
    bool known = false;    // key and result hold an earlier run that the key alone decided
};

// A fresh run of `program`: its checks done and its register form compiled, nothing kept yet.
ExpressionRun PrepareExpressionRun(const ExpressionProgram& program) noexcept;

// As above, with the same result, for the program `run` was prepared for: a well-formed program
// runs in its register form (or, past the form's capacity, without the guards), the base's position is taken from the cache while the base, range and
// target stay the same, and a timeless program whose deciding inputs are those of the last run
// gives that run's result without running.
float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs, ExpressionRun& run) noexcept;

} // namespace kestrune::dsp
