#include "engine/ExpressionRegisters.h"

#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionOps.h"
#include "engine/ExpressionSteps.h"

#include <cmath>

namespace kestrune::dsp {
namespace {

using namespace expression_steps;

// The register form's operations. Binary operations read slots s and s + 1; their K forms take
// the second operand from the step's value, their I forms from an input.
enum class Code : std::uint8_t {
    Const, Input,
    Add, Subtract, Multiply, Divide, Min, Max, Pow,
    AddK, SubtractK, MultiplyK, DivideK, MinK, MaxK, PowK,
    AddI, SubtractI, MultiplyI,
    Negate, Sine, Cosine, Tanh, Abs, Tan, Ln, Log10, Log2, Exp, Exp2, Sqrt, Floor, Ceil, Round, Asin, Acos,
    Atan, Sign, Clamp, Lerp,
    TimeUnit, Level, Ramp, Step, Oscillator, Envelope, LoopBegin, LoopEnd, Curve, Sent,
};

// The register code of an operation that reads its operands from slots; the K and I forms follow
// their slot form at a fixed distance.
Code SlotCode(ExpressionOp op)
{
    switch (op) {
    case ExpressionOp::PushConstant: return Code::Const;
    case ExpressionOp::PushInput: return Code::Input;
    case ExpressionOp::Add: return Code::Add;
    case ExpressionOp::Subtract: return Code::Subtract;
    case ExpressionOp::Multiply: return Code::Multiply;
    case ExpressionOp::Divide: return Code::Divide;
    case ExpressionOp::Negate: return Code::Negate;
    case ExpressionOp::Sine: return Code::Sine;
    case ExpressionOp::Cosine: return Code::Cosine;
    case ExpressionOp::Tanh: return Code::Tanh;
    case ExpressionOp::Abs: return Code::Abs;
    case ExpressionOp::Min: return Code::Min;
    case ExpressionOp::Max: return Code::Max;
    case ExpressionOp::Clamp: return Code::Clamp;
    case ExpressionOp::Tan: return Code::Tan;
    case ExpressionOp::Ln: return Code::Ln;
    case ExpressionOp::Log10: return Code::Log10;
    case ExpressionOp::Log2: return Code::Log2;
    case ExpressionOp::Exp: return Code::Exp;
    case ExpressionOp::Exp2: return Code::Exp2;
    case ExpressionOp::Sqrt: return Code::Sqrt;
    case ExpressionOp::Pow: return Code::Pow;
    case ExpressionOp::Floor: return Code::Floor;
    case ExpressionOp::Ceil: return Code::Ceil;
    case ExpressionOp::Round: return Code::Round;
    case ExpressionOp::Asin: return Code::Asin;
    case ExpressionOp::Acos: return Code::Acos;
    case ExpressionOp::Atan: return Code::Atan;
    case ExpressionOp::Sign: return Code::Sign;
    case ExpressionOp::Lerp: return Code::Lerp;
    case ExpressionOp::TimeUnit: return Code::TimeUnit;
    case ExpressionOp::Level: return Code::Level;
    case ExpressionOp::Ramp: return Code::Ramp;
    case ExpressionOp::Step: return Code::Step;
    case ExpressionOp::Oscillator: return Code::Oscillator;
    case ExpressionOp::Envelope: return Code::Envelope;
    case ExpressionOp::LoopBegin: return Code::LoopBegin;
    case ExpressionOp::LoopEnd: return Code::LoopEnd;
    case ExpressionOp::Curve: return Code::Curve;
    case ExpressionOp::Sent: return Code::Sent;
    }
    return Code::Const;
}

constexpr int kConstantForm = static_cast<int>(Code::AddK) - static_cast<int>(Code::Add);
constexpr int kInputForm = static_cast<int>(Code::AddI) - static_cast<int>(Code::Add);

bool HasConstantForm(Code c) { return c >= Code::Add && c <= Code::Pow; }
bool HasInputForm(Code c) { return c >= Code::Add && c <= Code::Multiply; }

Code Shifted(Code c, int by) { return static_cast<Code>(static_cast<int>(c) + by); }

template <bool Framed>
float Run(const RegisterProgram& compiled, const ExpressionProgram& program, const ExpressionInputs& inputs,
          ExpressionBaseCache* cache) noexcept
{
    TargetFrame frame;
    if constexpr (Framed)
        frame = TargetFrame(program, inputs, cache);
    if (compiled.alwaysZero)
        return 0.0f;
    double seconds = inputs.seconds;
    double beats = inputs.beats;
    Clock loops[kLoopStackSize];
    float slots[kValueStackSize] = {}; // every slot is written before it is read; zeroed for the compiler's checks

    const RegisterStep* step = compiled.steps;
    const RegisterStep* const end = step + compiled.count;
    for (; step != end; ++step) {
        float* const a = slots + step->slot;
        const double elapsed = step->beats ? beats : seconds;
        switch (static_cast<Code>(step->code)) {
        case Code::Const: a[0] = step->value; break;
        case Code::Input: a[0] = Stored(InputAt(inputs, step->argument)); break;
        case Code::Add: a[0] = Stored(a[0] + a[1]); break;
        case Code::Subtract: a[0] = Stored(a[0] - a[1]); break;
        case Code::Multiply: a[0] = Stored(a[0] * a[1]); break;
        case Code::Divide: a[0] = Stored(Divided(a[0], a[1])); break;
        case Code::Min: a[0] = std::min(a[0], a[1]); break;
        case Code::Max: a[0] = std::max(a[0], a[1]); break;
        case Code::Pow: a[0] = Stored(std::pow(a[0], a[1])); break;
        case Code::AddK: a[0] = Stored(a[0] + step->value); break;
        case Code::SubtractK: a[0] = Stored(a[0] - step->value); break;
        case Code::MultiplyK: a[0] = Stored(a[0] * step->value); break;
        case Code::DivideK: a[0] = Stored(Divided(a[0], step->value)); break;
        case Code::MinK: a[0] = std::min(a[0], step->value); break;
        case Code::MaxK: a[0] = std::max(a[0], step->value); break;
        case Code::PowK: a[0] = Stored(std::pow(a[0], step->value)); break;
        case Code::AddI: a[0] = Stored(a[0] + Stored(InputAt(inputs, step->argument))); break;
        case Code::SubtractI: a[0] = Stored(a[0] - Stored(InputAt(inputs, step->argument))); break;
        case Code::MultiplyI: a[0] = Stored(a[0] * Stored(InputAt(inputs, step->argument))); break;
        // Operations of finite operands that give a finite result store it as it is.
        case Code::Negate: a[0] = -a[0]; break;
        case Code::Sine: a[0] = std::sin(a[0]); break;
        case Code::Cosine: a[0] = std::cos(a[0]); break;
        case Code::Tanh: a[0] = std::tanh(a[0]); break;
        case Code::Abs: a[0] = std::fabs(a[0]); break;
        case Code::Tan: a[0] = Stored(std::tan(a[0])); break;
        case Code::Ln: a[0] = LogOf(a[0]); break;
        case Code::Log10: a[0] = Log10Of(a[0]); break;
        case Code::Log2: a[0] = Log2Of(a[0]); break;
        case Code::Exp: a[0] = Stored(std::exp(a[0])); break;
        case Code::Exp2: a[0] = Stored(std::exp2(a[0])); break;
        case Code::Sqrt: a[0] = std::sqrt(std::max(a[0], 0.0f)); break;
        case Code::Floor: a[0] = std::floor(a[0]); break;
        case Code::Ceil: a[0] = std::ceil(a[0]); break;
        case Code::Round: a[0] = std::round(a[0]); break;
        case Code::Asin: a[0] = std::asin(std::clamp(a[0], -1.0f, 1.0f)); break;
        case Code::Acos: a[0] = std::acos(std::clamp(a[0], -1.0f, 1.0f)); break;
        case Code::Atan: a[0] = std::atan(a[0]); break;
        case Code::Sign: a[0] = SignOf(a[0]); break;
        case Code::Clamp: a[0] = ClampBetween(a[0], a[1], a[2]); break;
        case Code::Lerp: a[0] = Stored(a[0] + (a[1] - a[0]) * a[2]); break;
        case Code::TimeUnit: a[0] = Stored(a[0] * step->value); break;
        case Code::Level: a[0] = Stored(frame.ShapeResult(step->value * Clamp01(a[0]))); break;
        case Code::Ramp:
            a[0] = Stored(frame.ShapeResult(step->value * Clamp01(a[0]) * Progress(elapsed, a[1])));
            break;
        case Code::Step:
            a[0] = Stored(frame.ShapeResult(Progress(elapsed, a[1]) >= 1.0f ? step->value * Clamp01(a[0]) : 0.0f));
            break;
        case Code::Oscillator:
            a[0] = Stored(OscillatorValue(elapsed, a[0], a[1], step->value, frame.normalizedBase));
            break;
        case Code::Envelope:
            a[0] = Stored(a[5] * EnvelopeLevel(elapsed, a[4], a[0], a[1], a[2], a[3]));
            break;
        case Code::LoopBegin:
            loops[step->argument] = Clock{seconds, beats};
            if (!WrapClock(step->value, step->value2, inputs.bpm, seconds, beats))
                return 0.0f;
            a[0] = 0.0f;
            break;
        case Code::LoopEnd: {
            const Clock saved = loops[step->argument];
            seconds = saved.seconds;
            beats = saved.beats;
            a[0] = a[1];
            break;
        }
        case Code::Curve: a[0] = Stored(frame.ShapeResult(CurveValue(elapsed, a[0], a[1], step->value))); break;
        case Code::Sent: a[0] = Stored(inputs.sent[step->argument]); break;
        }
    }
    const float top = compiled.resultSlot >= 0 ? slots[compiled.resultSlot] : 0.0f;
    if constexpr (!Framed)
        return top;
    return frame.Result(top, compiled.returnsShape);
}

} // namespace

bool CompileRegisterProgram(const ExpressionProgram& program, RegisterProgram& out) noexcept
{
    out = RegisterProgram{};
    if (!IsWellFormedExpression(program))
        return false;
    int depth = 0;
    int loops = 0;
    for (int i = 0; i < program.count; ++i) {
        const ExpressionInstruction& in = program.instructions[i];
        const auto op = static_cast<ExpressionOp>(in.op);
        const int operands = ExpressionOperandCount(op);
        const int slot = depth - operands;
        depth += 1 - operands;
        RegisterStep* const last = out.count > 0 ? &out.steps[out.count - 1] : nullptr;
        const auto lastIs = [&](Code c, int at) { return last != nullptr && last->code == static_cast<std::uint8_t>(c) && last->slot == at; };
        RegisterStep step{static_cast<std::uint8_t>(SlotCode(op)), static_cast<std::uint8_t>(slot), 0, in.beats,
                          in.value, in.value2};
        const Code code = SlotCode(op);
        if (code == Code::Const) {
            step.value = Stored(in.value);
        } else if (code == Code::Input) {
            if (in.argument < kExpressionInputCount) {
                step.argument = static_cast<std::uint8_t>(kInputOffsets[in.argument]);
            } else {
                step.code = static_cast<std::uint8_t>(Code::Const); // an unknown input reads 0
                step.value = 0.0f;
            }
        } else if (HasConstantForm(code) && lastIs(Code::Const, slot + 1)) {
            // The constant just pushed is the second operand.
            last->code = static_cast<std::uint8_t>(Shifted(code, kConstantForm));
            last->slot = static_cast<std::uint8_t>(slot);
            continue;
        } else if (HasInputForm(code) && lastIs(Code::Input, slot + 1)) {
            last->code = static_cast<std::uint8_t>(Shifted(code, kInputForm));
            last->slot = static_cast<std::uint8_t>(slot);
            continue;
        } else if (code == Code::TimeUnit && lastIs(Code::Const, slot)) {
            last->value = Stored(last->value * in.value);
            continue;
        } else if (code == Code::LoopBegin) {
            step.argument = static_cast<std::uint8_t>(loops++);
        } else if (code == Code::LoopEnd) {
            step.argument = static_cast<std::uint8_t>(--loops);
        } else if (code == Code::Sent) {
            const float row = in.value;
            if (row >= 0.0f && row <= 23.0f && row == std::floor(row))
                step.argument = static_cast<std::uint8_t>(row);
            else
                out.alwaysZero = true;
        }
        if (out.count == kRegisterStepCapacity) {
            out = RegisterProgram{};
            return false;
        }
        out.steps[out.count++] = step;
    }
    out.resultSlot = static_cast<std::int8_t>(depth - 1);
    out.framed = program.returns_shape || program.has_oscillator;
    out.returnsShape = program.returns_shape;
    out.compiled = true;
    return true;
}

float EvaluateRegisterProgram(const RegisterProgram& compiled, const ExpressionProgram& program,
                              const ExpressionInputs& inputs, ExpressionBaseCache* cache) noexcept
{
    return compiled.framed ? Run<true>(compiled, program, inputs, cache) : Run<false>(compiled, program, inputs, cache);
}

} // namespace kestrune::dsp
