/*
 * Compiles the stack instructions into steps that name fixed slots of a float array, then runs
 * those steps. CompileRegisterProgram replays the stack depth once to give each step its slot, and
 * folds a constant or input that was just pushed into the operation using it where such a form
 * exists. Run keeps its slots and clocks in local variables; LOOP steps wrap the clocks for their
 * body and restore them afterwards. Compilation must succeed before evaluation, and both calls
 * need the same ExpressionProgram, because Run builds the target frame from it.
 */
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
#define KESTRUNE_REGISTER_CODES(X) \
    X(Const) X(Input) X(Add) X(Subtract) X(Multiply) X(Divide) X(Min) X(Max) X(Pow) X(AddK) \
    X(SubtractK) X(MultiplyK) X(DivideK) X(MinK) X(MaxK) X(PowK) X(AddI) X(SubtractI) X(MultiplyI) \
    X(Negate) X(Sine) X(Cosine) X(Tanh) X(Abs) X(Tan) X(Ln) X(Log10) X(Log2) X(Exp) X(Exp2) X(Sqrt) \
    X(Floor) X(Ceil) X(Round) X(Asin) X(Acos) X(Atan) X(Sign) X(Clamp) X(Lerp) X(TimeUnit) X(Level) \
    X(Ramp) X(Step) X(Oscillator) X(Envelope) X(LoopBegin) X(LoopEnd) X(Curve) X(Sent)

enum class Code : std::uint8_t {
#define KESTRUNE_CODE(name) name,
    KESTRUNE_REGISTER_CODES(KESTRUNE_CODE)
#undef KESTRUNE_CODE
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

// With Add at 2 and AddK at 9 the distance is 7, so Multiply at 4 becomes MultiplyK at 11; the
// input forms lie 14 after their slot forms, at 16 to 18.
constexpr int kConstantForm = static_cast<int>(Code::AddK) - static_cast<int>(Code::Add);
constexpr int kInputForm = static_cast<int>(Code::AddI) - static_cast<int>(Code::Add);

bool HasConstantForm(Code c) { return c >= Code::Add && c <= Code::Pow; }
// Divide, Min, Max and Pow have no input form; with an input on the right they read it from a
// slot.
bool HasInputForm(Code c) { return c >= Code::Add && c <= Code::Multiply; }

Code Shifted(Code c, int by) { return static_cast<Code>(static_cast<int>(c) + by); }

// Framed is a template parameter so that plain arithmetic programs neither build a frame from the
// program nor pass their result through it.
template <bool Framed>
float Run(const RegisterProgram& compiled, const ExpressionProgram& program, const ExpressionInputs& inputs,
          ExpressionBaseCache* cache) noexcept
{
    TargetFrame frame;
    if constexpr (Framed)
        frame = TargetFrame(program, inputs, cache);
    if (compiled.alwaysZero)
        return 0.0f;
    // Local copies, because a LOOP replaces both clocks while its body runs.
    double seconds = inputs.seconds;
    double beats = inputs.beats;
    Clock loops[kLoopStackSize];
    float slots[kValueStackSize] = {}; // every slot is written before it is read; zeroed for the compiler's checks

    // Threaded dispatch: each step jumps straight to the next one's operation, so each operation
    // has its own indirect jump and the branch predictor learns the programs' sequences.
    static const void* const kTargets[] = {
#define KESTRUNE_TARGET(name) &&On##name,
        KESTRUNE_REGISTER_CODES(KESTRUNE_TARGET)
#undef KESTRUNE_TARGET
    };
    const RegisterStep* step = compiled.steps;
    const RegisterStep* const end = step + compiled.count;
    float* a = slots;
    double elapsed = 0.0;
// Tests for the end first, so the last step and an empty program both reach finished. The slot's
// address and the clock are taken anew for each step, which is how steps in a loop body see the
// wrapped time. Jumping to an address held in a table is a GCC and Clang extension.
#define KESTRUNE_DISPATCH                                                                                              \
    do {                                                                                                               \
        if (step == end)                                                                                               \
            goto finished;                                                                                             \
        a = slots + step->slot;                                                                                        \
        elapsed = step->beats ? beats : seconds;                                                                       \
        goto* kTargets[step->code];                                                                                    \
    } while (false)
#define KESTRUNE_NEXT_STEP                                                                                             \
    do {                                                                                                               \
        ++step;                                                                                                        \
        KESTRUNE_DISPATCH;                                                                                             \
    } while (false)
    KESTRUNE_DISPATCH;
    OnConst: a[0] = step->value; KESTRUNE_NEXT_STEP;
    OnInput: a[0] = Stored(InputAt(inputs, step->argument)); KESTRUNE_NEXT_STEP;
    OnAdd: a[0] = Stored(a[0] + a[1]); KESTRUNE_NEXT_STEP;
    OnSubtract: a[0] = Stored(a[0] - a[1]); KESTRUNE_NEXT_STEP;
    OnMultiply: a[0] = Stored(a[0] * a[1]); KESTRUNE_NEXT_STEP;
    OnDivide: a[0] = Stored(Divided(a[0], a[1])); KESTRUNE_NEXT_STEP;
    // Min and Max return one of two values already stored, so they need no Stored of their own.
    OnMin: a[0] = std::min(a[0], a[1]); KESTRUNE_NEXT_STEP;
    OnMax: a[0] = std::max(a[0], a[1]); KESTRUNE_NEXT_STEP;
    OnPow: a[0] = Stored(std::pow(a[0], a[1])); KESTRUNE_NEXT_STEP;
    OnAddK: a[0] = Stored(a[0] + step->value); KESTRUNE_NEXT_STEP;
    OnSubtractK: a[0] = Stored(a[0] - step->value); KESTRUNE_NEXT_STEP;
    OnMultiplyK: a[0] = Stored(a[0] * step->value); KESTRUNE_NEXT_STEP;
    OnDivideK: a[0] = Stored(Divided(a[0], step->value)); KESTRUNE_NEXT_STEP;
    OnMinK: a[0] = std::min(a[0], step->value); KESTRUNE_NEXT_STEP;
    OnMaxK: a[0] = std::max(a[0], step->value); KESTRUNE_NEXT_STEP;
    OnPowK: a[0] = Stored(std::pow(a[0], step->value)); KESTRUNE_NEXT_STEP;
    OnAddI: a[0] = Stored(a[0] + Stored(InputAt(inputs, step->argument))); KESTRUNE_NEXT_STEP;
    OnSubtractI: a[0] = Stored(a[0] - Stored(InputAt(inputs, step->argument))); KESTRUNE_NEXT_STEP;
    OnMultiplyI: a[0] = Stored(a[0] * Stored(InputAt(inputs, step->argument))); KESTRUNE_NEXT_STEP;
    // Operations of finite operands that give a finite result store it as it is.
    OnNegate: a[0] = -a[0]; KESTRUNE_NEXT_STEP;
    OnSine: a[0] = std::sin(a[0]); KESTRUNE_NEXT_STEP;
    OnCosine: a[0] = std::cos(a[0]); KESTRUNE_NEXT_STEP;
    OnTanh: a[0] = std::tanh(a[0]); KESTRUNE_NEXT_STEP;
    OnAbs: a[0] = std::fabs(a[0]); KESTRUNE_NEXT_STEP;
    OnTan: a[0] = Stored(std::tan(a[0])); KESTRUNE_NEXT_STEP;
    OnLn: a[0] = LogOf(a[0]); KESTRUNE_NEXT_STEP;
    OnLog10: a[0] = Log10Of(a[0]); KESTRUNE_NEXT_STEP;
    OnLog2: a[0] = Log2Of(a[0]); KESTRUNE_NEXT_STEP;
    OnExp: a[0] = Stored(std::exp(a[0])); KESTRUNE_NEXT_STEP;
    OnExp2: a[0] = Stored(std::exp2(a[0])); KESTRUNE_NEXT_STEP;
    // Negative operands count as 0, so sqrt(-4) gives 0 instead of NaN.
    OnSqrt: a[0] = std::sqrt(std::max(a[0], 0.0f)); KESTRUNE_NEXT_STEP;
    OnFloor: a[0] = std::floor(a[0]); KESTRUNE_NEXT_STEP;
    OnCeil: a[0] = std::ceil(a[0]); KESTRUNE_NEXT_STEP;
    OnRound: a[0] = std::round(a[0]); KESTRUNE_NEXT_STEP;
    OnAsin: a[0] = std::asin(std::clamp(a[0], -1.0f, 1.0f)); KESTRUNE_NEXT_STEP;
    OnAcos: a[0] = std::acos(std::clamp(a[0], -1.0f, 1.0f)); KESTRUNE_NEXT_STEP;
    OnAtan: a[0] = std::atan(a[0]); KESTRUNE_NEXT_STEP;
    OnSign: a[0] = SignOf(a[0]); KESTRUNE_NEXT_STEP;
    OnClamp: a[0] = ClampBetween(a[0], a[1], a[2]); KESTRUNE_NEXT_STEP;
    OnLerp: a[0] = Stored(a[0] + (a[1] - a[0]) * a[2]); KESTRUNE_NEXT_STEP;
    OnTimeUnit: a[0] = Stored(a[0] * step->value); KESTRUNE_NEXT_STEP;
    OnLevel: a[0] = Stored(frame.ShapeResult(step->value * Clamp01(a[0]))); KESTRUNE_NEXT_STEP;
    OnRamp:
        // Direction times amount times progress: a downward ramp of 0.5 at progress 0.5 gives -1 *
        // 0.5 * 0.5 = -0.25 before ShapeResult.
        a[0] = Stored(frame.ShapeResult(step->value * Clamp01(a[0]) * Progress(elapsed, a[1])));
        KESTRUNE_NEXT_STEP;
    OnStep:
        a[0] = Stored(frame.ShapeResult(Progress(elapsed, a[1]) >= 1.0f ? step->value * Clamp01(a[0]) : 0.0f));
        KESTRUNE_NEXT_STEP;
    OnOscillator:
        a[0] = Stored(OscillatorValue(elapsed, a[0], a[1], step->value, frame.normalizedBase));
        KESTRUNE_NEXT_STEP;
    OnEnvelope:
        // The slots hold attack, decay, sustain, release, duration and shape in that order, but
        // EnvelopeLevel takes the duration first. The shape in a[5] is only scaled, as Level,
        // Ramp, Step and Curve have already applied ShapeResult themselves.
        a[0] = Stored(a[5] * EnvelopeLevel(elapsed, a[4], a[0], a[1], a[2], a[3]));
        KESTRUNE_NEXT_STEP;
    OnLoopBegin:
        // Saved before WrapClock changes the clocks, so the matching LoopEnd can bring back the
        // time outside the loop.
        loops[step->argument] = Clock{seconds, beats};
        if (!WrapClock(step->value, step->value2, inputs.bpm, seconds, beats))
            return 0.0f;
        // The marker takes one slot, so the body's result lands in the next one, a[1] as LoopEnd
        // sees it.
        a[0] = 0.0f;
        KESTRUNE_NEXT_STEP;
    // The braces end the scope of saved before the next label, because C++ forbids a jump past an
    // initialisation into the variable's scope.
    OnLoopEnd: {
        const Clock saved = loops[step->argument];
        seconds = saved.seconds;
        beats = saved.beats;
        a[0] = a[1];
        KESTRUNE_NEXT_STEP;
    }
    OnCurve: a[0] = Stored(frame.ShapeResult(CurveValue(elapsed, a[0], a[1], step->value))); KESTRUNE_NEXT_STEP;
    // No range check is needed, since compilation admits rows 0 to 23 and marks other programs
    // alwaysZero.
    OnSent: a[0] = Stored(inputs.sent[step->argument]); KESTRUNE_NEXT_STEP;
#undef KESTRUNE_NEXT_STEP
#undef KESTRUNE_DISPATCH
finished:
    const float top = compiled.resultSlot >= 0 ? slots[compiled.resultSlot] : 0.0f;
    if constexpr (!Framed)
        return top;
    return frame.Result(top, compiled.returnsShape);
}

} // namespace

// Works in one pass. For x*2+1 the five instructions become three steps on slot 0: Input,
// MultiplyK with 2 and AddK with 1. On false, out is left as an empty program.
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
        // The first operand's slot, which the result then overwrites. With two values on the
        // stack, Add gets slot 0 and the depth falls to 1; a push at depth 1 gets slot 1.
        const int slot = depth - operands;
        depth += 1 - operands;
        RegisterStep* const last = out.count > 0 ? &out.steps[out.count - 1] : nullptr;
        // Being the last step at slot + 1 shows that the second operand came directly from that
        // push, with nothing computed in between.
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
            // No step is added. The depth was updated above, so later slots come out as if the
            // operation had its own step.
            continue;
        } else if (HasInputForm(code) && lastIs(Code::Input, slot + 1)) {
            last->code = static_cast<std::uint8_t>(Shifted(code, kInputForm));
            last->slot = static_cast<std::uint8_t>(slot);
            continue;
        } else if (code == Code::TimeUnit && lastIs(Code::Const, slot)) {
            // 500 followed by ms becomes the constant 0.5. The step stays a Const, so a following
            // operation can still absorb it.
            last->value = Stored(last->value * in.value);
            continue;
        } else if (code == Code::LoopBegin) {
            // Open loops are numbered by nesting: the outer one saves to entry 0 and an inner one
            // to 1. Decrementing first at LoopEnd gives the same number back, and loops side by
            // side reuse it.
            step.argument = static_cast<std::uint8_t>(loops++);
        } else if (code == Code::LoopEnd) {
            step.argument = static_cast<std::uint8_t>(--loops);
        } else if (code == Code::Sent) {
            const float row = in.value;
            // NaN, fractions and rows outside 0..23 fail this test. The argument then stays 0, but
            // Run returns before using it.
            if (row >= 0.0f && row <= 23.0f && row == std::floor(row))
                step.argument = static_cast<std::uint8_t>(row);
            else
                out.alwaysZero = true;
        }
        // Folded operations never get here, so the limit counts steps, not instructions.
        if (out.count == kRegisterStepCapacity) {
            out = RegisterProgram{};
            return false;
        }
        out.steps[out.count++] = step;
    }
    out.resultSlot = static_cast<std::int8_t>(depth - 1);
    // Shapes need the frame for ShapeResult, and oscillators read its normalizedBase.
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
