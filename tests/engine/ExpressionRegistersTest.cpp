/*
 * Checks that a program translated by CompileRegisterProgram gives the same bits as the stack
 * interpreter. RandomProgram and RandomInputs draw from one seeded Random, and ExpectSameBits runs
 * both forms on the same inputs, with and without a base cache. The same comparison is made for
 * programs compiled from texts. Programs the translation refuses are expected to stay with
 * EvaluateExpression, whose prepared form must agree with the plain one.
 */
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionOps.h"
#include "engine/ExpressionRegisters.h"
#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace kestrune::dsp {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// All draws come from this one engine, so adding or moving a draw changes the programs and inputs
// that follow. The engine's sequence is fixed by the standard, but that of
// uniform_real_distribution is not, so a seed may give other values with another standard library.
struct Random {
    std::mt19937 rng;
    explicit Random(std::uint32_t seed) : rng(seed) {}
    std::uint32_t Below(std::uint32_t n) { return rng() % n; }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    template <typename T, std::size_t N>
    T Pick(const T (&values)[N])
    {
        return values[Below(N)];
    }
    // Mostly ordinary values, with the edges every operation must store the same way: zeros of
    // both signs, tiny divisors, huge values, infinities and NaN.
    float Value()
    {
        static constexpr float kEdges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-9f, -1e-9f, 2.0f, 1e30f, -1e30f,
                                           kInf, -kInf, kNaN, 100.0f, 23.0f};
        return Below(4) == 0 ? Pick(kEdges) : Uniform(-3.0f, 3.0f);
    }
};

// A random program the stack interpreter runs without its guards: every operation, each with the
// values its step reads (units, directions, exponents, loop periods, sent rows, inputs).
ExpressionProgram RandomProgram(Random& r)
{
    ExpressionProgram p;
    p.valid = true;
    p.returns_shape = r.Below(2) == 0;
    p.has_oscillator = r.Below(3) == 0;
    // One program in eight may use the full instruction count; the others have 1 to 24
    // instructions.
    const int length = 1 + static_cast<int>(r.Below(r.Below(8) == 0 ? kMaxExpressionInstructions : 24));
    int depth = 0;
    int openLoops = 0;
    while (p.count < length) {
        // Pushes a third of the time, so deep operations (an envelope takes six) find their operands.
        const auto op = r.Below(3) == 0 ? r.Pick({ExpressionOp::PushConstant, ExpressionOp::PushInput})
                                        : static_cast<ExpressionOp>(r.Below(kLastExpressionOp + 1));
        const int operands = ExpressionOperandCount(op);
        // depth follows the stack, where each instruction leaves one value. At depth 3 an
        // envelope, which takes six, is redrawn; at depth 16 a push would make 17 and is redrawn
        // too, while a two-operand operation brings it to 15.
        if (depth < operands || depth - operands + 1 > 16)
            continue;
        // At most four loops are open at once, and a loop end needs an open one. Loops still open
        // when the length is reached are left so; the test asserts that such programs are well
        // formed too.
        if ((op == ExpressionOp::LoopBegin && openLoops == 4) || (op == ExpressionOp::LoopEnd && openLoops == 0))
            continue;
        ExpressionInstruction& in = p.instructions[p.count++];
        in.op = static_cast<std::uint8_t>(op);
        in.beats = r.Below(2) == 0;
        switch (op) {
        case ExpressionOp::PushConstant: in.value = r.Value(); break;
        case ExpressionOp::PushInput: in.argument = static_cast<std::uint8_t>(r.Below(12)); break; // 10, 11 unknown
        case ExpressionOp::TimeUnit: in.value = r.Pick({1.0f, 0.001f, 4.0f}); break;
        case ExpressionOp::Level:
        case ExpressionOp::Ramp:
        case ExpressionOp::Step: in.value = r.Pick({1.0f, -1.0f}); break;
        case ExpressionOp::Oscillator: in.value = r.Pick({0.0f, 1.0f}); break;
        case ExpressionOp::Curve: in.value = r.Pick({1.0f, -1.0f, 0.5f, -2.5f, 3.0f}); break;
        case ExpressionOp::LoopBegin:
            in.value = r.Pick({0.0f, 0.25f, 1.3f});
            in.value2 = r.Pick({0.0f, 0.5f, 2.0f});
            ++openLoops;
            break;
        case ExpressionOp::LoopEnd: --openLoops; break;
        // One time in ten the row is invalid, otherwise it is a whole number from 0 to 23.
        case ExpressionOp::Sent: in.value = r.Below(10) == 0 ? r.Pick({24.0f, -1.0f, 1.5f, kNaN}) : static_cast<float>(r.Below(24)); break;
        default: in.value = r.Value(); break; // operations that take no value must ignore it
        }
        depth += 1 - operands;
    }
    return p;
}

ExpressionInputs RandomInputs(Random& r)
{
    static constexpr ControlId kTargets[] = {kNoControl, 0, 2, 7, 9, 10, 11, 16, 90, 139, 146};
    ExpressionInputs in;
    float* named[] = {&in.x, &in.env, &in.lfo1, &in.lfo2, &in.velocity, &in.key, &in.pressure, &in.timbre,
                      &in.random, &in.cc};
    for (float* v : named)
        *v = r.Below(12) == 0 ? r.Value() : r.Uniform(-1.0f, 1.0f);
    in.seconds = r.Uniform(-0.5f, 6.0f);
    // Either the beats run at exactly two per second or the two clocks are unrelated, so that
    // mixing them up can show.
    in.beats = r.Below(3) == 0 ? in.seconds * 2.0 : r.Uniform(-0.5f, 12.0f);
    in.minimum = r.Below(3) == 0 ? 0.0f : r.Uniform(-2.0f, 100.0f);
    // minimum may equal or exceed maximum, so empty and reversed ranges are covered.
    in.maximum = r.Below(6) == 0 ? in.minimum : r.Uniform(-2.0f, 20000.0f);
    in.bpm = r.Below(10) == 0 ? r.Pick({kNaN, 0.0f, 5000.0f}) : r.Uniform(40.0f, 240.0f);
    in.target = r.Pick(kTargets);
    for (float& s : in.sent)
        s = r.Below(20) == 0 ? r.Value() : r.Uniform(-1.0f, 1.0f);
    return in;
}

void ExpectSameBits(const ExpressionProgram& program, const RegisterProgram& compiled, Random& r, int runs)
{
    // One cache serves all runs of the program, so a base wrongly kept from earlier inputs would
    // show as a difference.
    ExpressionBaseCache cache;
    for (int k = 0; k < runs; ++k) {
        ExpressionInputs in = RandomInputs(r);
        // Bits are compared because == takes 0.0 and -0.0 as equal.
        const float reference = EvaluateExpression(program, in);
        // A cached base must give what a fresh conversion gives, also when the inputs repeat.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(EvaluateRegisterProgram(compiled, program, in, nullptr)),
                  std::bit_cast<std::uint32_t>(reference));
        // The first pass follows a change of inputs, the second finds them unchanged.
        for (int repeat = 0; repeat < 2; ++repeat)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(EvaluateRegisterProgram(compiled, program, in, &cache)),
                      std::bit_cast<std::uint32_t>(reference));
    }
}

TEST(ExpressionRegisters, RandomProgramsGiveTheInterpretersBits)
{
    Random r(20261227u);
    int seen[kLastExpressionOp + 1] = {};
    int compiledCount = 0;
    for (int n = 0; n < 6000; ++n) {
        const ExpressionProgram program = RandomProgram(r);
        ASSERT_TRUE(IsWellFormedExpression(program));
        RegisterProgram compiled;
        if (!CompileRegisterProgram(program, compiled)) {
            EXPECT_FALSE(compiled.compiled);
            continue; // past the form's capacity: the interpreter runs it
        }
        ++compiledCount;
        // Only operations in programs that did compile are counted, so the minimum below shows
        // that each one was really compared.
        for (int i = 0; i < program.count; ++i)
            ++seen[program.instructions[i].op];
        SCOPED_TRACE(n);
        ExpectSameBits(program, compiled, r, 12);
    }
    // More than 4000 of the 6000 programs must translate; otherwise the test could pass with
    // little compared.
    EXPECT_GT(compiledCount, 4000);
    for (int op = 0; op <= kLastExpressionOp; ++op)
        EXPECT_GT(seen[op], 50) << "operation " << op;
}

// What the compiler emits: named inputs, units, every timed shape, loops and sent values.
TEST(ExpressionRegisters, CompiledTextsGiveTheInterpretersBits)
{
    const char* const texts[] = {
        "x*0.5+velocity*0.2", "lfo1*env", "cc*0.5+key-pressure", "sent(1)*0.5+lfo1", "rampUp(0.5,300ms)",
        "rampDown(0.5,2s)*key", "stepUp(1,beats(1))+rampDown(0.3,250ms)", "stepDown(0.5,bars(1))",
        "curveUp(.5,beats(2),-.5)", "curveDown(1,600ms,0.3)", "ENV(0.2,0.2,0.6,0.2,1s,rampDown(1))",
        "rampUp(0.5,beats(1))+oscillate(0.25,750ms)", "sine(input,beats(1))*0.5", "loop(rampUp(1,250ms))",
        "clamp(lfo2*3,-0.5,0.5)/max(timbre,0.1)", "pow(abs(lfo1),2)+sqrt(velocity)-exp(-key)",
    };
    Random r(7u);
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const ExpressionCompileResult result = CompileExpression(text);
        ASSERT_TRUE(result.program.valid);
        RegisterProgram compiled;
        ASSERT_TRUE(CompileRegisterProgram(result.program, compiled));
        ExpectSameBits(result.program, compiled, r, 400);
    }
}

TEST(ExpressionRegisters, MalformedAndOversizedProgramsStayWithTheInterpreter)
{
    ExpressionProgram empty;
    empty.valid = true;
    empty.count = 1;
    empty.instructions[0].op = static_cast<std::uint8_t>(ExpressionOp::Add); // pops an empty stack
    RegisterProgram compiled;
    EXPECT_FALSE(CompileRegisterProgram(empty, compiled));

    // 64 inputs summed pairwise: more steps than the register form holds.
    ExpressionProgram wide;
    wide.valid = true;
    wide.instructions[wide.count++].op = static_cast<std::uint8_t>(ExpressionOp::PushInput);
    // Each round adds an input, its sine and an addition, so the stack goes from 1 to 2 and back,
    // and the program stays well formed while its length grows.
    while (wide.count + 1 < kMaxExpressionInstructions) {
        wide.instructions[wide.count].op = static_cast<std::uint8_t>(ExpressionOp::PushInput);
        // count is 1, 4, 7, 10 and so on here, which gives the inputs 1, 4, 7, 0: steps of 3 visit
        // all ten before repeating.
        wide.instructions[wide.count].argument = static_cast<std::uint8_t>(wide.count % 10);
        ++wide.count;
        wide.instructions[wide.count++].op = static_cast<std::uint8_t>(ExpressionOp::Sine);
        wide.instructions[wide.count++].op = static_cast<std::uint8_t>(ExpressionOp::Add);
    }
    wide.count = static_cast<std::uint8_t>(std::min<int>(wide.count, kMaxExpressionInstructions));
    ASSERT_TRUE(IsWellFormedExpression(wide));
    EXPECT_FALSE(CompileRegisterProgram(wide, compiled));
    // One run serves all 50 input sets, so anything it keeps must follow the inputs.
    ExpressionRun run = PrepareExpressionRun(wide);
    Random r(3u);
    for (int k = 0; k < 50; ++k) {
        const ExpressionInputs in = RandomInputs(r);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(EvaluateExpression(wide, in, run)),
                  std::bit_cast<std::uint32_t>(EvaluateExpression(wide, in)));
    }
}

} // namespace
} // namespace kestrune::dsp
