#pragma once
#include "engine/ExpressionInputs.h"
#include "model/ExpressionProgram.h"

namespace kestrune::dsp {

// Runs a compiled expression on a small value stack. Real-time safe: no
// allocation, no locks, no exceptions. An invalid or malformed program gives 0;
// with finite inputs the result is finite.
float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs) noexcept;

} // namespace kestrune::dsp
