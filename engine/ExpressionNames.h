#pragma once
#include "engine/ExpressionEmitter.h"
#include "engine/ExpressionOps.h"

#include <cstdint>

namespace kestrune::dsp {

// How a function's arguments are read.
enum class FunctionForm : std::uint8_t {
    Math,        // `arguments` numbers
    Sine,        // sin(a) math, or sin(x, period) the timed sine
    Oscillate,   // oscillate(amount, period)
    TimeUnit,    // seconds/ms/beats/bars(constant)
    Sent,        // sent(row 1..24)
    RampOrStep,  // (amount) or (amount, time)
    Curve,       // (depth, time, bend)
    Envelope,    // ENV(A, D, S, R, time, shape)
    Loop,        // LOOP(shape)
};

struct ExpressionFunction {
    const char* name; // lower case
    FunctionForm form;
    ExpressionOp op = ExpressionOp::PushConstant;
    int arguments = 1;                    // Math
    float value = 0.0f;                   // direction +1/-1, or a time unit's factor
    ValueKind unit = ValueKind::Seconds;  // TimeUnit
};

// Lookups by lower-case name; nullptr / false / -1 when no such name exists.
const ExpressionFunction* FindExpressionFunction(const char* name);
int FindExpressionInput(const char* name, bool& isX);
bool FindExpressionConstant(const char* name, float& value);

} // namespace kestrune::dsp
