/*
 * Runs compiled expression programs on a small stack of floats, one instruction at a time, with
 * the clocks held as locals that loops replace and restore. The plain entry point keeps every
 * guard and remembers nothing between calls. A caller that runs one program repeatedly first
 * builds an ExpressionRun: the program is checked, scanned for the inputs and clocks it depends
 * on, and compiled to registers. Later calls use that run to pick the cheapest evaluator the
 * checks allow, or to return the stored result when nothing that decides it has changed. The run
 * is written to on each of these paths, so it belongs to one program.
 */
#include "engine/ExpressionEvaluator.h"

#include "engine/ExpressionOps.h"
#include "engine/ExpressionSteps.h"
#include "model/ControlTable.h"
#include "model/ControlMapping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>

namespace kestrune::dsp {
namespace {

using namespace expression_steps;

// Guarded: popping an empty stack gives 0 and pushing onto a full one fails. A well-formed
// program never does either, so its stack goes without the guards.
template <bool Guarded>
struct ValueStack {
    // Left uninitialised: a slot holds a meaningful value only while its index is below count.
    float values[kValueStackSize];
    int count = 0;

    float Pop()
    {
        if constexpr (Guarded)
            return count > 0 ? values[--count] : 0.0f;
        else
            return values[--count];
    }

    // False when the stack is full; a value that is not finite is stored as 0.
    bool Push(float v)
    {
        if constexpr (Guarded) {
            if (count == kValueStackSize)
                return false;
        }
        // Keeping non-finite values off the stack means each operation starts from finite
        // operands. For example, exp of 100 overflows a float to infinity and is stored as 0.
        values[count++] = std::isfinite(v) ? v : 0.0f;
        return true;
    }
};

// The clock a timed operation counts on; taken by value, so the clocks can stay in registers.
double Elapsed(const ExpressionInstruction& in, double seconds, double beats) { return in.beats ? beats : seconds; }

// FiniteConstants: every constant the program pushes is finite, so it goes onto the stack as it
// stands.
template <bool Guarded, bool FiniteConstants = false>
float Evaluate(const ExpressionProgram& program, const ExpressionInputs& inputs, ExpressionBaseCache* cache) noexcept
{
    // The count is checked before the walk because it bounds the instruction index below. A
    // refused program gives a plain 0 and not the base value.
    if (!program.valid || program.count > kMaxExpressionInstructions)
        return 0.0f;

    const TargetFrame frame(program, inputs, cache);
    // Working copies: a loop body sees its own wrapped time, and the end of the loop puts the
    // outer clocks back, so parts after it count on the caller's time again.
    double seconds = inputs.seconds;
    double beats = inputs.beats;
    ValueStack<Guarded> stack;
    Clock loops[kLoopStackSize];
    int openLoops = 0;

    // Read once: the program's bytes may alias every store the loop makes.
    const int count = program.count;
    for (int i = 0; i < count; ++i) {
        const ExpressionInstruction& in = program.instructions[i];
        // An unknown operation is skipped with the stack left as it was. The unguarded forms run
        // after IsWellFormedExpression has already refused such codes.
        if constexpr (Guarded) {
            if (in.op > kLastExpressionOp)
                continue;
        }
        float result = 0.0f;
        switch (static_cast<ExpressionOp>(in.op)) {
        case ExpressionOp::PushConstant:
            // Bypasses the finite check in Push. This holds only because PrepareExpressionRun has
            // looked at each constant; an infinity stored here would reach later operations
            // unchanged.
            if constexpr (!Guarded && FiniteConstants) {
                stack.values[stack.count++] = in.value;
                continue;
            }
            result = in.value;
            break;
        case ExpressionOp::PushInput: result = InputValue(inputs, in.argument); break;
        // The right operand was pushed last, so it comes off first. Popping it in its own
        // statement fixes the order: 7 - 2 is pushed as 7, 2 and must not turn into 2 - 7.
        case ExpressionOp::Add: { const float b = stack.Pop(); result = stack.Pop() + b; break; }
        case ExpressionOp::Subtract: { const float b = stack.Pop(); result = stack.Pop() - b; break; }
        case ExpressionOp::Multiply: { const float b = stack.Pop(); result = stack.Pop() * b; break; }
        case ExpressionOp::Divide: { const float b = stack.Pop(); result = Divided(stack.Pop(), b); break; }
        case ExpressionOp::Negate: result = -stack.Pop(); break;
        case ExpressionOp::Sine: result = std::sin(stack.Pop()); break;
        case ExpressionOp::Cosine: result = std::cos(stack.Pop()); break;
        case ExpressionOp::Tanh: result = std::tanh(stack.Pop()); break;
        case ExpressionOp::Abs: result = std::fabs(stack.Pop()); break;
        case ExpressionOp::Min: { const float b = stack.Pop(); result = std::min(stack.Pop(), b); break; }
        case ExpressionOp::Max: { const float b = stack.Pop(); result = std::max(stack.Pop(), b); break; }
        case ExpressionOp::Clamp: {
            const float hi = stack.Pop();
            const float lo = stack.Pop();
            result = ClampBetween(stack.Pop(), lo, hi);
            break;
        }
        case ExpressionOp::Tan: result = std::tan(stack.Pop()); break;
        case ExpressionOp::Ln: result = LogOf(stack.Pop()); break;
        case ExpressionOp::Log10: result = Log10Of(stack.Pop()); break;
        case ExpressionOp::Log2: result = Log2Of(stack.Pop()); break;
        case ExpressionOp::Exp: result = std::exp(stack.Pop()); break;
        case ExpressionOp::Exp2: result = std::exp2(stack.Pop()); break;
        // A negative operand counts as 0, so the root of -4 is 0.
        case ExpressionOp::Sqrt: result = std::sqrt(std::max(stack.Pop(), 0.0f)); break;
        // A negative base with a fractional exponent gives NaN, which Push then stores as 0.
        case ExpressionOp::Pow: { const float b = stack.Pop(); result = std::pow(stack.Pop(), b); break; }
        case ExpressionOp::Floor: result = std::floor(stack.Pop()); break;
        case ExpressionOp::Ceil: result = std::ceil(stack.Pop()); break;
        case ExpressionOp::Round: result = std::round(stack.Pop()); break;
        // Clamping keeps the operand in the function's domain: 1.5 is treated as 1 and gives a
        // quarter turn where the bare call would give NaN.
        case ExpressionOp::Asin: result = std::asin(std::clamp(stack.Pop(), -1.0f, 1.0f)); break;
        case ExpressionOp::Acos: result = std::acos(std::clamp(stack.Pop(), -1.0f, 1.0f)); break;
        case ExpressionOp::Atan: result = std::atan(stack.Pop()); break;
        case ExpressionOp::Sign: result = SignOf(stack.Pop()); break;
        // The position t is not clamped, so values outside 0..1 extrapolate: a = 2, b = 4, t = 1.5
        // gives 5.
        case ExpressionOp::Lerp: {
            const float t = stack.Pop();
            const float b = stack.Pop();
            const float a = stack.Pop();
            result = a + (b - a) * t;
            break;
        }
        case ExpressionOp::TimeUnit: result = stack.Pop() * in.value; break;
        case ExpressionOp::Level: result = frame.ShapeResult(in.value * Clamp01(stack.Pop())); break;
        // The operand in the instruction is the direction, so it carries the sign while the amount
        // is held to 0..1. With direction -1, amount 0.5 and progress 0.25, the shape value is
        // -0.125.
        case ExpressionOp::Ramp: {
            const float duration = stack.Pop();
            const float amount = stack.Pop();
            result = frame.ShapeResult(in.value * Clamp01(amount) * Progress(Elapsed(in, seconds, beats), duration));
            break;
        }
        // Uses the same progress as a ramp but holds 0 until it reaches 1, then jumps to the full
        // signed amount.
        case ExpressionOp::Step: {
            const float duration = stack.Pop();
            const float amount = stack.Pop();
            const bool elapsedFully = Progress(Elapsed(in, seconds, beats), duration) >= 1.0f;
            result = frame.ShapeResult(elapsedFully ? in.value * Clamp01(amount) : 0.0f);
            break;
        }
        case ExpressionOp::Oscillator: {
            const float period = stack.Pop();
            const float amount = stack.Pop();
            result = OscillatorValue(Elapsed(in, seconds, beats), amount, period, in.value, frame.normalizedBase);
            break;
        }
        // Operands are pushed as a, d, s, r, duration, shape and popped in reverse.
        // FindSettlingTimes relies on this layout when it takes the duration from index 4.
        case ExpressionOp::Envelope: {
            const float shape = stack.Pop();
            const float duration = stack.Pop();
            const float r = stack.Pop();
            const float s = stack.Pop();
            const float d = stack.Pop();
            const float a = stack.Pop();
            result = shape * EnvelopeLevel(Elapsed(in, seconds, beats), duration, a, d, s, r);
            break;
        }
        case ExpressionOp::LoopBegin:
            if (openLoops == kLoopStackSize)
                return 0.0f;
            // The clocks must be saved before WrapClock, which takes them by name and may change
            // them for the body.
            loops[openLoops++] = Clock{seconds, beats};
            if (!WrapClock(in.value, in.value2, inputs.bpm, seconds, beats))
                return 0.0f;
            result = 0.0f; // the loop's marker
            break;
        // At this point the stack holds the marker with the body's value on top of it. The value
        // is popped, the outer clocks come back, and the value overwrites the marker, so a loop
        // leaves one entry behind. It needs no new finite check because it was checked when it was
        // first stored.
        case ExpressionOp::LoopEnd: {
            const float body = stack.Pop();
            if (openLoops == 0)
                return 0.0f;
            const Clock saved = loops[--openLoops];
            seconds = saved.seconds;
            beats = saved.beats;
            if (stack.count > 0) {
                stack.values[stack.count - 1] = body;
                continue;
            }
            result = body;
            break;
        }
        case ExpressionOp::Curve: {
            // The pop is still needed: without it the duration and depth below would each be read
            // from the wrong slot.
            stack.Pop(); // the bend is already folded into the exponent
            const float duration = stack.Pop();
            const float depth = stack.Pop();
            result = frame.ShapeResult(CurveValue(Elapsed(in, seconds, beats), depth, duration, in.value));
            break;
        }
        case ExpressionOp::Sent: {
            const float row = in.value;
            // Written as a negated conjunction so that NaN is refused too. It makes the cast and
            // the array index exact: 3 selects sent[3], while 2.5, -1 and 24 end the run with 0.
            if (!(row >= 0.0f && row <= 23.0f && row == std::floor(row)))
                return 0.0f;
            result = inputs.sent[static_cast<int>(row)];
            break;
        }
        }
        if (!stack.Push(result))
            return 0.0f;
    }

    return frame.Result(stack.count > 0 ? stack.values[stack.count - 1] : 0.0f, program.returns_shape);
}

} // namespace

// Walks the program once, tracking only stack depth and open loops, with no values computed. Each
// operation is counted as taking its operands and leaving one result, so an addition at depth 2
// leads to depth 1. A program without instructions passes; its run ends with an empty stack and
// uses 0 as the final value.
bool IsWellFormedExpression(const ExpressionProgram& program) noexcept
{
    if (!program.valid || program.count > kMaxExpressionInstructions)
        return false;
    int depth = 0;
    int openLoops = 0;
    for (int i = 0; i < program.count; ++i) {
        const std::uint8_t code = program.instructions[i].op;
        if (code > kLastExpressionOp)
            return false;
        const auto op = static_cast<ExpressionOp>(code);
        const int operands = ExpressionOperandCount(op);
        // Underflow is tested first, then the depth after the operation. On a full stack a
        // two-operand operation still fits, since it frees a slot, but a push does not.
        if (depth < operands || depth - operands + 1 > kValueStackSize)
            return false;
        depth += 1 - operands;
        if (op == ExpressionOp::LoopBegin && ++openLoops > kLoopStackSize)
            return false;
        if (op == ExpressionOp::LoopEnd && --openLoops < 0)
            return false;
    }
    return true;
}

float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs) noexcept
{
    return Evaluate<true>(program, inputs, nullptr);
}

namespace {

// The value a stack slot holds whatever the inputs and clocks are, as the evaluator stores it.
struct KnownValue {
    float value = 0.0f;
    bool known = false;
};

// Finds when a well-formed program's timed parts stop moving: each ramp, step, curve and envelope
// needs a constant duration (a number, in any time unit), and then gives the same value once its
// clock has reached that duration (its progress is 1; an envelope past its span is 0). A
// duration that is not positive never moves at all. False when some part never settles.
bool FindSettlingTimes(const ExpressionProgram& program, ExpressionRun& run)
{
    // Minus infinity is the neutral start for the maximum below, and any clock reading compares as
    // past it. A program with ramps counted in seconds alone therefore puts no condition on beats.
    constexpr double kNever = -std::numeric_limits<double>::infinity();
    double settle[2] = {kNever, kNever}; // seconds, beats
    KnownValue stack[kValueStackSize];
    int depth = 0;
    for (int i = 0; i < program.count; ++i) {
        const ExpressionInstruction& in = program.instructions[i];
        const auto op = static_cast<ExpressionOp>(in.op);
        const int operands = ExpressionOperandCount(op);
        // Points at the deepest operand, so indices follow push order: for a ramp, 0 is the amount
        // and 1 the duration. The subtraction stays inside the array only for a well-formed
        // program, which the caller checks first.
        KnownValue* args = stack + depth - operands;
        KnownValue result;
        int durationOperand = -1;
        switch (op) {
        case ExpressionOp::PushConstant: result = {Stored(in.value), true}; break;
        // A constant 250 with a factor of 0.001 stays known as 0.25. Results of other operations,
        // such as an addition of two constants, count as unknown, and a duration built from them
        // makes the program unsettled.
        case ExpressionOp::TimeUnit:
            if (args[0].known)
                result = {Stored(args[0].value * in.value), true};
            break;
        case ExpressionOp::Ramp:
        case ExpressionOp::Step:
        case ExpressionOp::Curve: durationOperand = 1; break;
        case ExpressionOp::Envelope: durationOperand = 4; break;
        case ExpressionOp::Oscillator:
        case ExpressionOp::LoopBegin:
        case ExpressionOp::LoopEnd:
        case ExpressionOp::Sent: return false;
        default: break;
        }
        if (durationOperand >= 0) {
            const KnownValue duration = args[durationOperand];
            // The negated comparison refuses NaN as well as positive infinity.
            if (!duration.known || !(duration.value < std::numeric_limits<float>::infinity()))
                return false;
            if (duration.value > 0.0f) {
                double& clock = settle[in.beats ? 1 : 0];
                // The longest part on each clock decides: ramps of 0.5 and 2 seconds settle at 2.
                clock = std::max(clock, static_cast<double>(duration.value));
            }
        }
        depth -= operands;
        stack[depth++] = result;
    }
    run.settleSeconds = settle[0];
    run.settleBeats = settle[1];
    return true;
}

} // namespace

ExpressionRun PrepareExpressionRun(const ExpressionProgram& program) noexcept
{
    ExpressionRun run;
    run.wellFormed = IsWellFormedExpression(program);
    run.finiteConstants = true;
    // The count is limited here because this scan also covers programs that failed the check
    // above.
    for (int i = 0; i < std::min<int>(program.count, kMaxExpressionInstructions); ++i) {
        const ExpressionInstruction& in = program.instructions[i];
        if (in.op == static_cast<std::uint8_t>(ExpressionOp::PushConstant) && !std::isfinite(in.value))
            run.finiteConstants = false;
    }
    run.timeless = true;
    run.reads = 1u; // x: the base of shapes
    const int count = std::min<int>(program.count, kMaxExpressionInstructions);
    for (int i = 0; i < count; ++i) {
        const ExpressionInstruction& in = program.instructions[i];
        switch (static_cast<ExpressionOp>(in.op)) {
        case ExpressionOp::PushInput:
            // An index outside the named inputs gets no bit, which keeps the shift and the offset
            // table below in range.
            if (in.argument < kExpressionInputCount)
                run.reads = static_cast<std::uint16_t>(run.reads | (1u << in.argument));
            break;
        case ExpressionOp::Ramp:
        case ExpressionOp::Step:
        case ExpressionOp::Oscillator:
        case ExpressionOp::Envelope:
        case ExpressionOp::LoopBegin:
        case ExpressionOp::LoopEnd:
        case ExpressionOp::Curve:
        case ExpressionOp::Sent: run.timeless = false; break;
        default: break;
        }
    }
    // Turns the bits into a compact list in ascending order, so the key is built without testing
    // each input: bits 0 and 3 give two offsets.
    for (int i = 0; i < kExpressionInputCount; ++i) {
        if ((run.reads & (1u << i)) != 0)
            run.readOffsets[run.readCount++] = static_cast<std::uint8_t>(kInputOffsets[i]);
    }
    // The order matters: the search indexes its stack without guards and so needs wellFormed
    // settled first. A timeless program needs no settling times and skips it.
    run.settles = !run.timeless && run.wellFormed && FindSettlingTimes(program, run);
    CompileRegisterProgram(program, run.registers);
    return run;
}

namespace {

// Tries the register form first, then falls back to the stack. The guards may be dropped only for
// a well-formed program, and the finite check on constants only when they all passed it.
float EvaluateOnce(const ExpressionProgram& program, const ExpressionInputs& inputs, ExpressionRun& run) noexcept
{
    if (run.registers.compiled)
        return EvaluateRegisterProgram(run.registers, program, inputs, &run.base);
    if (!run.wellFormed)
        return Evaluate<true>(program, inputs, &run.base);
    return run.finiteConstants ? Evaluate<false, true>(program, inputs, &run.base)
                               : Evaluate<false>(program, inputs, &run.base);
}

// A program its key alone decides: the last run's result while the key holds. Kept out of line,
// so a program that runs every tick pays for none of the key's frame.
[[gnu::noinline]] float EvaluateByKey(const ExpressionProgram& program, const ExpressionInputs& inputs,
                                      ExpressionRun& run) noexcept
{
    // Holds the bits of each input the program reads, then the two ends of the range. Clocks are
    // absent because programs that reach this point no longer depend on them.
    std::uint32_t key[kExpressionInputCount + 2];
    const int n = run.readCount;
    // Comparing bits means 0.0 and -0.0 count as different, which costs one extra run, while a
    // repeated NaN still matches.
    for (int k = 0; k < n; ++k)
        key[k] = std::bit_cast<std::uint32_t>(InputAt(inputs, run.readOffsets[k]));
    key[n] = std::bit_cast<std::uint32_t>(inputs.minimum);
    key[n + 1] = std::bit_cast<std::uint32_t>(inputs.maximum);
    // Compared word by word: the keys are a few words long, too short for a call.
    bool same = run.known && run.keyTarget == inputs.target;
    for (int k = 0; k < n + 2 && same; ++k)
        same = key[k] == run.key[k];
    if (same)
        return run.result;
    // The key is stored together with the result it produced; updating one without the other would
    // return a stale value on the next match.
    run.result = EvaluateOnce(program, inputs, run);
    for (int k = 0; k < n + 2; ++k)
        run.key[k] = key[k];
    run.keyTarget = inputs.target;
    run.known = true;
    return run.result;
}

} // namespace

float EvaluateExpression(const ExpressionProgram& program, const ExpressionInputs& inputs, ExpressionRun& run) noexcept
{
    // Both clocks must have reached their settling times. If a timeline restarts at 0, the program
    // runs on each call again; that path leaves the stored key and result alone, so they still
    // hold once the clocks pass the times again.
    if (!run.timeless && !(run.settles && inputs.seconds >= run.settleSeconds && inputs.beats >= run.settleBeats))
        return EvaluateOnce(program, inputs, run);
    return EvaluateByKey(program, inputs, run);
}

} // namespace kestrune::dsp
