#pragma once
#include "engine/ExpressionOps.h"
#include "model/ExpressionProgram.h"

#include <cstdint>

namespace kestrune::dsp {

// What a sub-expression stands for.
enum class ValueKind : std::uint8_t { Number = 0, Seconds = 1, Beats = 2, Shape = 3 };

// One entry of the compiler's typed stack, mirroring the evaluator's value stack.
struct TypedValue {
    ValueKind kind = ValueKind::Number;
    bool constant = false;
    bool isX = false; // a bare reference to the input x
    float value = 0.0f; // known when constant
};

// Durations gathered for the innermost open LOOP and the program's preview
// spans, saved while a loop body is compiled.
struct GatheredSpans {
    float longestSeconds = 0.0f;
    float longestBeats = 0.0f;
    float previewSeconds = 0.0f;
    float previewBeats = 0.0f;
};

// Appends instructions to a program while checking the value kinds of their
// operands, folding constants and gathering the spans of timed parts. Each
// Emit* returns nullptr on success or the message that refuses the expression.
class ExpressionEmitter {
public:
    static constexpr int kStackSize = 16;

    explicit ExpressionEmitter(ExpressionProgram& program) : program_(program) {}

    // `value` is the instruction's operand (a direction, a unit factor, a row);
    // for a curve it is the direction, turned into the exponent here.
    const char* Emit(ExpressionOp op, float value = 0.0f) { return Emit(Operation{op, value}); }
    const char* EmitConstant(float value) { return Emit(Operation{ExpressionOp::PushConstant, value}); }
    const char* EmitInput(std::uint8_t index, bool isX)
    {
        return Emit(Operation{ExpressionOp::PushInput, 0.0f, index, isX});
    }
    const char* EmitTimeUnit(float factor, ValueKind unit)
    {
        return Emit(Operation{ExpressionOp::TimeUnit, factor, 0, false, unit});
    }

    // Timed parts inside an ENV shape argument gather no span: the envelope's own time counts.
    void EnterEnvShape() { ++envShapeDepth_; }
    void LeaveEnvShape() { --envShapeDepth_; }
    bool InsideEnvShape() const { return envShapeDepth_ > 0; }

    // Starts gathering a loop body's spans; returns what was gathered outside it.
    GatheredSpans BeginLoopBody();
    // Gives the loop-begin instruction at `loopBegin` its periods, merges the
    // spans and emits the loop end.
    const char* FinishLoop(const GatheredSpans& outside, int loopBegin);

    int InstructionCount() const { return program_.count; }
    int Depth() const { return depth_; }
    const TypedValue& Top() const { return stack_[depth_ - 1]; }

private:
    struct Operation {
        ExpressionOp op;
        float value = 0.0f;
        std::uint8_t argument = 0;
        bool isX = false;                   // push-input of x
        ValueKind unit = ValueKind::Seconds; // kind a time unit produces
    };

    const char* Emit(Operation operation);
    const char* CheckOperands(Operation& operation, const TypedValue* operands, TypedValue& result, bool& beats);
    void Gather(ExpressionOp op, const TypedValue& time, bool beats);

    ExpressionProgram& program_;
    TypedValue stack_[kStackSize];
    int depth_ = 0;
    int envShapeDepth_ = 0;
    float longestSeconds_ = 0.0f;
    float longestBeats_ = 0.0f;
};

} // namespace kestrune::dsp
