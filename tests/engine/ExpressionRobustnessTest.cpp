/*
 * Feeds random, generated and damaged input to the compiler and the evaluator, and checks that
 * results stay finite and that failures are reported. TextGenerator writes expressions, Mutate
 * damages them, and CheckCompiled tests each compile result and evaluates those that are valid. A
 * second group builds programs directly and compares plain evaluation with evaluation through an
 * ExpressionRun that is kept between calls. The helpers draw from the Random of the running test,
 * so the order of draws decides the later cases.
 */
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionOps.h"

#include "tests/engine/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>

using namespace kestrune::dsp;
using kestrune::dsp::expression_test::Cat;
using kestrune::dsp::expression_test::IsAllZero;

namespace {

// Wraps one seeded engine so that a test can be repeated. Distributions may differ between
// standard libraries, so a program number in a failure message is tied to the library as well as
// to the seed.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    // Int includes both ends, hence N - 1. The result refers into the array, which must outlive
    // its use.
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Int(0, static_cast<int>(N) - 1)]; }

private:
    std::mt19937 engine_;
};

ExpressionInputs RandomInputs(Random& r)
{
    ExpressionInputs in;
    float* named[] = {&in.x, &in.env, &in.lfo1, &in.lfo2, &in.velocity, &in.key, &in.pressure, &in.timbre, &in.random, &in.cc};
    for (float* f : named)
        *f = r.Chance(0.2) ? r.Real(-1e4f, 1e4f) : r.Real(-1.0f, 1.0f);
    in.seconds = r.Chance(0.1) ? -r.Real(0.0f, 10.0f) : r.Real(0.0f, r.Chance(0.2) ? 1e5f : 20.0f);
    in.bpm = r.Chance(0.1) ? r.Real(-50.0f, 5000.0f) : r.Real(40.0f, 240.0f);
    // Beats follow from the clock: 3 seconds at 120 bpm are 6 beats. A negative tempo turns their
    // sign.
    in.beats = in.seconds * in.bpm / 60.0;
    in.minimum = r.Real(-100.0f, 100.0f);
    // One range in ten is empty. The others are up to 1000 wide, and one in ten of these may also
    // come out reversed by up to 10.
    in.maximum = r.Chance(0.1) ? in.minimum : in.minimum + r.Real(r.Chance(0.1) ? -10.0f : 0.0f, 1000.0f);
    const ControlId targets[] = {kNoControl, 0, 9, 14, 63, 177, 225, 300};
    in.target = r.Pick(targets);
    for (float& s : in.sent)
        s = r.Real(-1.0f, 1.0f);
    return in;
}

float RandomValue(Random& r)
{
    const float specials[] = {0.0f, 1.0f, -1.0f, 4.0f, 0.001f, 1e-9f, 1e30f, -1e30f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min()};
    if (r.Chance(0.3))
        return r.Pick(specials);
    // Whole numbers from -2 to 30 run past both ends of the sent rows 0 to 23. About 21 calls in
    // 100 end here, as 30 have already returned above.
    if (r.Chance(0.3))
        return static_cast<float>(r.Int(-2, 30));
    return r.Real(-10.0f, 10.0f);
}

// A random, usually meaningful, expression from a small grammar of the language.
class TextGenerator {
public:
    explicit TextGenerator(Random& r) : r_(r) {}

    std::string Any(int depth) { return r_.Chance(0.5) ? Number(depth) : Shape(depth, false); }

private:
    std::string Literal()
    {
        const char* literals[] = {"0", "1", "0.5", ".25", "2.", "3e-1", "1E2", "-1", "0.001", "7"};
        return r_.Pick(literals);
    }

    std::string Duration(int depth)
    {
        const char* durations[] = {"1s", "250ms", "beats(1)", "bars(1)", "seconds(0.5)", "ms(40)", "beats(4/3)", "2s*2", "1s+500ms"};
        std::string d = r_.Pick(durations);
        // The literal may be 0 or negative, so texts such as (1s)/0 occur as well.
        return depth > 0 && r_.Chance(0.1) ? Cat({"(", d, ")/", Literal()}) : d;
    }

    std::string Number(int depth)
    {
        const char* inputs[] = {"x", "input", "env", "lfo1", "lfo2", "vel", "key", "press", "timbre", "rand", "cc", "pi", "e", "sent(3)", "SENT(24)"};
        // Ends the recursion: each nested call passes depth - 1, and at 0 or below only a single
        // literal or name is written.
        if (depth <= 0 || r_.Chance(0.3))
            return r_.Chance(0.5) ? Literal() : std::string(r_.Pick(inputs));
        const char* unary[] = {"sin", "cos", "tan", "tanh", "abs", "ln", "log10", "log2", "exp", "exp2", "sqrt", "floor", "ceil", "round", "asin", "acos", "atan", "sign"};
        const char* binary[] = {"+", "-", "*", "/", "^"};
        switch (r_.Int(0, 4)) {
        // The elements of a braced list are evaluated from left to right, so the nested draws keep
        // a fixed order. Joined with + operators, the operands could be evaluated in another
        // order.
        case 0: return Cat({r_.Pick(unary), "(", Number(depth - 1), ")"});
        case 1: return Cat({Number(depth - 1), r_.Pick(binary), Number(depth - 1)});
        case 2: return Cat({"(", Number(depth - 1), ")"});
        case 3: return Cat({r_.Chance(0.5) ? "min(" : "pow(", Number(depth - 1), ",", Number(depth - 1), ")"});
        default:
            return Cat({r_.Chance(0.5) ? "clamp(" : "lerp(", Number(depth - 1), ",", Number(depth - 1), ",",
                        Number(depth - 1), ")"});
        }
    }

    std::string Fraction()
    {
        const char* fractions[] = {"0", "0.1", "0.2", ".25", "0.5", "1"};
        return r_.Pick(fractions);
    }

    std::string Shape(int depth, bool insideEnv)
    {
        // Choices 6 to 10 nest another shape, so at depth 0 only 0 to 5 are drawn, whose Number
        // calls then return leaves.
        const int choice = r_.Int(0, depth <= 0 ? 5 : 10);
        const char* direction = r_.Chance(0.5) ? "Up(" : "Down(";
        switch (choice) {
        case 0:
            if (insideEnv) // ENV gives the ramp its span
                return Cat({"ramp", direction, Number(depth - 1), ")"});
            return Cat({"ramp", direction, Number(depth - 1), ",", Duration(depth), ")"});
        case 1:
            if (insideEnv)
                return Cat({"step", direction, Number(depth - 1), ")"});
            return Cat({"step", direction, Number(depth - 1), ",", Duration(depth), ")"});
        case 2: return Cat({"Curve", direction, Number(depth - 1), ",", Duration(depth), ",", Fraction(), ")"});
        case 3: return Cat({"sine(x,", Duration(depth), ")"});
        case 4: return Cat({"oscillate(", Number(depth - 1), ",", Duration(depth), ")"});
        case 5: return Cat({"stepDown(", Literal(), ")"});
        // The inner shape gets insideEnv = true, which the sum, product and negation below pass
        // on, so ramps at any depth under ENV leave out their duration.
        case 6:
            return Cat({"ENV(", Fraction(), ",", Fraction(), ",", Fraction(), ",0,", Duration(depth), ",",
                        Shape(depth - 1, true), ")"});
        // No LOOP is written inside ENV; another shape is drawn one level down instead.
        case 7: return insideEnv ? Shape(depth - 1, true) : Cat({"LOOP(", Shape(depth - 1, false), ")"});
        case 8: return Cat({Shape(depth - 1, insideEnv), r_.Chance(0.5) ? "+" : "-", Shape(depth - 1, insideEnv)});
        case 9: return Cat({Shape(depth - 1, insideEnv), r_.Chance(0.5) ? "*" : "/", Number(depth - 1)});
        default: return Cat({"-", Shape(depth - 1, insideEnv)});
        }
    }

    Random& r_;
};

// Damages a text at a few places with bytes that matter to the compiler.
std::string Mutate(std::string text, Random& r)
{
    // Whole signs of several bytes stand next to cut ones, such as 0xC3 alone, and the byte 0xFF,
    // which UTF-8 never uses. The zero byte needs an explicit length, as a string_view made from
    // the literal alone would stop at it and be empty.
    const std::string_view pieces[] = {"(", ")", ",", "+", "-", "^", "*", " ", "\t", "\n", "s", "ms", "e", "x",
                                       "1", ".", "\xC3\x97", "\xC3\xB7", "\xE2\x88\x92", "\xC2\xA0", "\xE2\x80",
                                       "\xC3", "\xFF", std::string_view("\0", 1), "LOOP(", "ENV(", "sent(", "beats("};
    const int edits = r.Int(1, 4);
    for (int i = 0; i < edits; ++i) {
        // at may equal the size. Then nothing can be erased and the piece is added at the end, as
        // also happens with an empty text.
        const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(r.Int(0, static_cast<int>(text.size())));
        if (r.Chance(0.4) && at < text.size())
            text.erase(at, static_cast<std::size_t>(r.Int(1, 3)));
        else
            text.insert(at, r.Pick(pieces));
    }
    return text;
}

// What every compilation must satisfy, valid or not. Returns whether it compiled.
bool CheckCompiled(const std::string& text, Random& r)
{
    const ExpressionCompileResult result = CompileExpression(text);
    EXPECT_LT(std::strlen(result.error), static_cast<std::size_t>(kExpressionErrorBytes)) << text;
    // A refusal must carry a message and leave the program all zero, so that no half-built
    // instructions remain.
    if (!result.program.valid) {
        EXPECT_NE(result.error[0], '\0') << text;
        EXPECT_TRUE(IsAllZero(result.program)) << text;
        return false;
    }
    EXPECT_EQ(result.error[0], '\0') << text;
    EXPECT_GE(result.program.count, 1);
    EXPECT_LE(result.program.count, kMaxExpressionInstructions) << text;
    EXPECT_EQ(result.program.text[kExpressionTextBytes - 1], '\0');
    for (int i = 0; i < 4; ++i) {
        const float v = EvaluateExpression(result.program, RandomInputs(r));
        EXPECT_TRUE(std::isfinite(v)) << text;
    }
    return true;
}

} // namespace

TEST(ExpressionRobustness, RandomProgramsGiveFiniteValues)
{
    Random r(20240611u);
    for (int n = 0; n < 20000; ++n) {
        ExpressionProgram p;
        p.count = static_cast<std::uint8_t>(r.Chance(0.05) ? r.Int(0, 255) : r.Int(0, kMaxExpressionInstructions));
        // count may be as high as 255, so writes are clamped to the array while the count itself
        // stays too large.
        const int filled = std::min<int>(p.count, kMaxExpressionInstructions);
        for (int i = 0; i < filled; ++i) {
            ExpressionInstruction& in = p.instructions[i];
            // The operations are drawn without regard to the stack or to open loops, so underflow,
            // overflow and unmatched loops occur.
            in.op = static_cast<std::uint8_t>(r.Chance(0.05) ? r.Int(0, 255) : r.Int(0, kLastExpressionOp));
            in.value = RandomValue(r);
            // Arguments 10 to 12 lie past the ten named inputs.
            in.argument = static_cast<std::uint8_t>(r.Int(0, 12));
            in.beats = r.Chance(0.5);
            in.value2 = r.Chance(0.5) ? 0.0f : RandomValue(r);
        }
        p.valid = r.Chance(0.95);
        // The flags are random and need not match the instructions.
        p.returns_shape = r.Chance(0.5);
        p.has_oscillator = r.Chance(0.5);
        p.has_loop = r.Chance(0.5);
        for (int k = 0; k < 3; ++k) {
            const float v = EvaluateExpression(p, RandomInputs(r));
            ASSERT_TRUE(std::isfinite(v)) << "program " << n;
        }
    }
}

TEST(ExpressionRobustness, GeneratedAndDamagedTextsCompileSafely)
{
    Random r(7u);
    TextGenerator generate(r);
    int compiled = 0;
    constexpr int kTexts = 3000;
    for (int n = 0; n < kTexts; ++n) {
        const std::string text = generate.Any(r.Int(0, 4));
        if (CheckCompiled(text, r))
            ++compiled;
        // The damaged copy is checked but not counted, as it may well be refused.
        CheckCompiled(Mutate(text, r), r);
    }
    // The generator mostly writes valid expressions, so evaluation is well exercised.
    EXPECT_GT(compiled, kTexts / 3);
}

TEST(ExpressionRobustness, RandomBytesCompileSafely)
{
    Random r(99u);
    for (int n = 0; n < 3000; ++n) {
        // Lengths start at 0, and about three bytes in ten are drawn from the full range, zero
        // bytes included.
        std::string text(static_cast<std::size_t>(r.Int(0, 300)), '\0');
        for (char& c : text)
            c = static_cast<char>(r.Chance(0.7) ? r.Int(32, 126) : r.Int(0, 255));
        CheckCompiled(text, r);
    }
}

namespace {

// A random program that never takes more values than its stack holds, overfills it or closes a
// loop it did not open: operations that would are replaced by pushes, and open loops are closed.
ExpressionProgram RandomWellFormedProgram(Random& r)
{
    ExpressionProgram p;
    const int length = r.Int(1, kMaxExpressionInstructions);
    int depth = 0;
    int openLoops = 0;
    // After the chosen length the loop goes on while loops are open, so that they can be closed,
    // but not past the array.
    while (p.count < length || (openLoops > 0 && p.count < kMaxExpressionInstructions)) {
        auto op = static_cast<ExpressionOp>(r.Int(0, kLastExpressionOp));
        const int room = kMaxExpressionInstructions - p.count;
        // Two instructions are kept for each open loop: a push, if the body has no value yet, and
        // the end. With one loop open and room 2 at depth 1, a push brings the depth to 2 and
        // LoopEnd takes the last slot.
        if (openLoops > 0 && room <= 2 * openLoops)
            op = depth >= 2 ? ExpressionOp::LoopEnd : ExpressionOp::PushConstant;
        const int operands = ExpressionOperandCount(op);
        // A new loop takes one instruction itself and leaves more than two for its closing. With
        // none open, room must be at least 4.
        const bool loopOk = (op != ExpressionOp::LoopBegin || (openLoops < 4 && room > 2 * (openLoops + 1) + 1)) &&
                            (op != ExpressionOp::LoopEnd || openLoops > 0);
        if (depth < operands || depth - operands + 1 > 16 || !loopOk)
            op = r.Chance(0.5) ? ExpressionOp::PushConstant : ExpressionOp::PushInput;
        ExpressionInstruction& in = p.instructions[p.count++];
        in.op = static_cast<std::uint8_t>(op);
        in.value = op == ExpressionOp::Sent ? static_cast<float>(r.Int(-1, 24)) : RandomValue(r);
        in.argument = static_cast<std::uint8_t>(r.Int(0, 9));
        in.beats = r.Chance(0.5);
        in.value2 = r.Chance(0.5) ? 0.0f : RandomValue(r);
        // Looked up again because op may have been replaced since operands was read.
        depth += 1 - ExpressionOperandCount(op);
        openLoops += op == ExpressionOp::LoopBegin ? 1 : (op == ExpressionOp::LoopEnd ? -1 : 0);
    }
    p.valid = true;
    p.returns_shape = r.Chance(0.5);
    p.has_oscillator = r.Chance(0.5);
    return p;
}

// The routes' way of running a program: checked once, the base position and the last result
// kept between runs.
void ExpectTheRouteRunAgrees(const ExpressionProgram& p, Random& r, int n)
{
    ExpressionRun run = PrepareExpressionRun(p);
    ExpressionInputs in = RandomInputs(r);
    // These pointers refer to fields of in itself, so they stay valid when in is assigned as a
    // whole below.
    float* named[] = {&in.x, &in.env, &in.lfo1, &in.lfo2, &in.velocity, &in.key, &in.pressure, &in.timbre, &in.random, &in.cc};
    for (int k = 0; k < 16; ++k) {
        // The same inputs again, a new base alone, one new named input, the clock alone or all
        // new inputs: what the run keeps must follow each of them.
        switch (k % 5) {
        case 1: in.x = RandomInputs(r).x; break;
        // Index 0 is x, which the case above changes, so this one leaves it alone.
        case 2: *named[r.Int(1, kExpressionInputCount - 1)] = RandomValue(r); break;
        // Moves the clocks at two beats per second, whatever in.bpm holds.
        case 3: in.seconds += 0.25; in.beats += 0.5; break;
        case 4: {
            const ExpressionInputs fresh = RandomInputs(r);
            in = fresh;
            break;
        }
        default: break;
        }
        const float plain = EvaluateExpression(p, in);
        const float routed = EvaluateExpression(p, in, run);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(plain), std::bit_cast<std::uint32_t>(routed))
            << "program " << n << ", run " << k;
    }
}

} // namespace

TEST(ExpressionRobustness, TheRouteRunOfAProgramGivesThePlainResult)
{
    Random r(20251221u);
    for (int n = 0; n < 4000; ++n) {
        const ExpressionProgram p = RandomWellFormedProgram(r);
        ASSERT_TRUE(PrepareExpressionRun(p).wellFormed) << "program " << n;
        ExpectTheRouteRunAgrees(p, r, n);
    }
    TextGenerator texts(r);
    for (int n = 0; n < 2000; ++n) {
        const ExpressionCompileResult result = CompileExpression(texts.Any(3));
        // The generator also writes texts that do not compile; these leave no program to run.
        if (!result.program.valid)
            continue;
        ASSERT_TRUE(PrepareExpressionRun(result.program).wellFormed) << result.program.text;
        ExpectTheRouteRunAgrees(result.program, r, n);
    }
}

TEST(ExpressionRobustness, MalformedProgramsAreNotTakenForWellFormed)
{
    const auto program = [](std::initializer_list<ExpressionOp> ops) {
        ExpressionProgram p;
        for (ExpressionOp op : ops)
            p.instructions[p.count++].op = static_cast<std::uint8_t>(op);
        p.valid = true;
        return p;
    };
    using Op = ExpressionOp;
    const Op c = Op::PushConstant;
    ExpressionProgram unknown = program({c});
    unknown.instructions[0].op = kLastExpressionOp + 1;
    ExpressionProgram invalid = program({c});
    invalid.valid = false;
    ExpressionProgram overfull;
    for (int i = 0; i < 17; ++i)
        overfull.instructions[overfull.count++].op = static_cast<std::uint8_t>(c);
    overfull.valid = true;
    // The lists cover a missing operand (an envelope has five of its six), a loop end with no loop
    // open or no body value, and a fifth nested loop.
    const ExpressionProgram cases[] = {
        unknown,
        invalid,
        overfull,
        program({c, Op::Subtract}),
        program({Op::Sine}),
        program({c, c, c, c, c, Op::Envelope}),
        program({c, Op::LoopEnd}),
        program({Op::LoopBegin, Op::LoopEnd}),
        program({Op::LoopBegin, Op::LoopBegin, Op::LoopBegin, Op::LoopBegin, Op::LoopBegin, c, Op::LoopEnd,
                 Op::LoopEnd, Op::LoopEnd, Op::LoopEnd, Op::LoopEnd}),
    };
    Random r(7u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(IsWellFormedExpression(cases[i])) << "case " << i;
        // A program that is not well formed can still be run, and the prepared run must give the
        // same bits as the plain one.
        ExpectTheRouteRunAgrees(cases[i], r, static_cast<int>(i));
    }
    ExpressionProgram sixteen = overfull;
    // Lowering the count drops the seventeenth push: a stack of exactly 16 is still accepted.
    sixteen.count = 16;
    EXPECT_TRUE(IsWellFormedExpression(sixteen));
}
