/*
 * Pins down the refusals of CompileExpression word for word, character position included, and the
 * largest inputs it still accepts. Two tables feed texts to the compiler and look at the error and
 * the program that come back, an empty error standing for success. Repeat and NestedSums build the
 * texts that sit at a size limit, so a refused row and an accepted one can differ by a single
 * step. The last test leaves the parser out and calls ExpressionEmitter directly, in the order a
 * loop needs.
 */
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEmitter.h"

#include "tests/engine/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

using namespace kestrune::dsp;
using kestrune::dsp::expression_test::Cat;
using kestrune::dsp::expression_test::IsAllZero;

namespace {

// The text owns its characters because some rows are built at run time. The error is compared by
// content, so one changed word or position in a message fails its row.
struct ErrorCase {
    std::string text;
    const char* error;
};

// A count of zero or less gives an empty string, which lets NestedSums(2) shrink to a plain 1+1.
std::string Repeat(const std::string& part, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// Sixteen constants wait on the typed stack before the first addition; one more is too deep.
std::string NestedSums(int constants)
{
    // Each "1+(" leaves one constant waiting and the innermost 1+1 brings two, so NestedSums(4) is
    // 1+(1+(1+1)). With 17 constants the 15 openings take 45 characters; the last constant is
    // character 48, and the refusal names 49, the one after it.
    return Cat({Repeat("1+(", constants - 2), "1+1", Repeat(")", constants - 2)});
}

} // namespace

// Positions count from 1. A name that is unknown and stands alone is reported where it starts, 5
// in "1 + foo", and a missing operand where it would begin, 3 in "1+". A rule such as the one for
// scaling a time is judged after its operand has been read, so "2s*1s", five characters long,
// gives 6. Trailing blanks count as read: "1s+500ms" with two spaces behind it gives 11. A text
// that is too long gets no position.
TEST(ExpressionCompileErrors, EveryRefusalReadsExactlyWithItsPosition)
{
    // Neighbouring rows separate texts that look alike. 63 letters are read as a name and then
    // refused, while 64 are already too long for one. "2s" is a duration, but in "2 s" the unit is
    // cut off from its number. A 1 followed by 32 times "+1" makes 33 constants and 32 additions,
    // 65 instructions against a limit of 64. The ENV row with 0.5, 0.2, 0.6, 0.5 fails on 0.5 +
    // 0.2 + 0.5 = 1.2; the level 0.6 is not part of the sum.
    const ErrorCase cases[] = {
        {std::string(256, '1'), "expression too long (255 characters maximum)"},
        {Cat({"x", Repeat(" ", 253), "\xC3\x97" "1"}), "expression too long (255 characters maximum)"},
        {"", "unknown or overly long name (at character 1)"},
        {"   ", "unknown or overly long name (at character 4)"},
        {"1+", "unknown or overly long name (at character 3)"},
        {"x*", "unknown or overly long name (at character 3)"},
        {"#", "unknown or overly long name (at character 1)"},
        {std::string(64, 'a'), "unknown or overly long name (at character 1)"},
        {std::string(63, 'a'), "invalid expression (at character 1)"},
        {"foo", "invalid expression (at character 1)"},
        {"1 + foo", "invalid expression (at character 5)"},
        {"sin x", "invalid expression (at character 1)"},
        {"foo(1)", "invalid expression (at character 5)"},
        {"foo (1)", "invalid expression (at character 6)"},
        {"x(1)", "invalid expression (at character 3)"},
        {"(1", "invalid expression (at character 3)"},
        {"min(1 2)", "invalid expression (at character 7)"},
        {"abs(1,2)", "invalid expression (at character 6)"},
        {"2e", "invalid expression (at character 1)"},
        {"1e39", "invalid expression (at character 1)"},
        {"1 2", "unexpected token (at character 3)"},
        {"x)", "unexpected token (at character 2)"},
        {"2 s", "unexpected token (at character 3)"},
        {"2s", "expression must return a value or a shape, not a duration (at character 3)"},
        {"beats(4/3)", "expression must return a value or a shape, not a duration (at character 11)"},
        {"1s+500ms  ", "expression must return a value or a shape, not a duration (at character 11)"},
        {Cat({"1", Repeat("+1", 32)}), "expression too complex (64 instructions maximum) (at character 66)"},
        {NestedSums(17), "expression nesting too deep (at character 49)"},
        {"x+rampUp(1,2s)",
         "add shapes to shapes or numbers to numbers; a shape already includes its starting value (at character 15)"},
        {"1s+beats(1)",
         "add shapes to shapes or numbers to numbers; a shape already includes its starting value (at character 12)"},
        {"rampUp(1,1s)-1",
         "add shapes to shapes or numbers to numbers; a shape already includes its starting value (at character 15)"},
        {"2s*1s", "scale a time with a number (at character 6)"},
        {"1s*rampUp(1,1s)", "scale a time with a number (at character 16)"},
        {"1/1s", "divide a shape or time by a number (at character 5)"},
        {"1/rampUp(1,1s)", "divide a shape or time by a number (at character 15)"},
        {"sin(1s)", "math functions use numbers; scale or combine shapes with operators (at character 8)"},
        {"min(1,rampUp(1,1s))", "math functions use numbers; scale or combine shapes with operators (at character 20)"},
        {"lerp(0,1,beats(1))", "math functions use numbers; scale or combine shapes with operators (at character 19)"},
        {"beats(x)", "duration must be a constant calculation (at character 9)"},
        {"seconds(1s)", "duration must be a constant calculation (at character 12)"},
        {"ms(sent(1))", "duration must be a constant calculation (at character 12)"},
        {"rampUp(1,2)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 12)"},
        {"rampUp(1,x*1s)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 15)"},
        {"rampUp(1,0s)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 13)"},
        {"rampUp(1,-1s)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 14)"},
        {"rampUp(1,86401s)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 17)"},
        {"sine(x,1)", "time must be positive seconds/ms, beats(n) or bars(n); maximum 86400 (at character 10)"},
        {"rampUp(1s,1s)", "shape amount must be a number (at character 14)"},
        {"stepDown(rampUp(1,1s))", "shape amount must be a number (at character 23)"},
        {"oscillate(1s,1s)", "shape amount must be a number (at character 17)"},
        {"sine(0.5,2s)", "timed sine uses input or x; use oscillate(amount,time) for a depth (at character 13)"},
        {"sin(-x,1s)", "timed sine uses input or x; use oscillate(amount,time) for a depth (at character 11)"},
        {"sine(x*1,1s)", "timed sine uses input or x; use oscillate(amount,time) for a depth (at character 13)"},
        {"CurveUp(1s,1s,0)", "curve depth must be a number (at character 17)"},
        {"CurveUp(.5,beats(2),2)",
         "curve bend must be a constant from -1 (concave) to 1 (convex); 0 is linear (at character 23)"},
        {"CurveUp(.5,beats(2),x)",
         "curve bend must be a constant from -1 (concave) to 1 (convex); 0 is linear (at character 23)"},
        {"ENV(2,0,0,0,1s,stepUp(1))", "ENV A/D/R are duration fractions and S is a level, all 0..1 (at character 26)"},
        {"ENV(x,0,0,0,1s,stepUp(1))", "ENV A/D/R are duration fractions and S is a level, all 0..1 (at character 26)"},
        {"ENV(0,0,-0.1,0,1s,stepUp(1))",
         "ENV A/D/R are duration fractions and S is a level, all 0..1 (at character 29)"},
        {"ENV(0.5,0.2,0.6,0.5,2s,rampDown(1))",
         "ENV attack + decay + release fractions must total at most 1 (at character 36)"},
        {"ENV(.2,.2,.6,.2,1s,x)", "ENV wraps a shape such as rampDown(0.5) or sine(input,500ms) (at character 22)"},
        {"sent(123)", "sent(row) needs a matrix slot from 1 to 24 (at character 9)"},
        {"sent()", "sent(row) needs a matrix slot from 1 to 24 (at character 6)"},
        {"sent(1", "sent(row) needs a matrix slot from 1 to 24 (at character 7)"},
        {"sent(x)", "use the row number in sent(1..24) (at character 7)"},
        {"sent(1a)", "use the row number in sent(1..24) (at character 8)"},
        {"sent(0)", "matrix slots are numbered 1 to 24 (at character 7)"},
        {"sent(25)", "matrix slots are numbered 1 to 24 (at character 8)"},
        {"seconds()", "time function needs one numeric argument (at character 9)"},
        {"beats(1", "time function needs one numeric argument (at character 8)"},
        {"ms(1,2)", "time function needs one numeric argument (at character 5)"},
        {"LOOP(LOOP(LOOP(LOOP(LOOP(rampUp(1,1s))))))", "LOOP nesting limit is 4 (at character 26)"},
        {"LOOP(1", "LOOP(expression) needs one timed shape (at character 7)"},
        {"LOOP(foo)", "LOOP(expression) needs one timed shape (at character 6)"},
        {"LOOP(x)", "LOOP needs a duration from a ramp, step, oscillator or ENV (at character 8)"},
        {"ENV(.2,.2,.6,.2,1s,LOOP(rampUp(1)))",
         "LOOP needs a duration from a ramp, step, oscillator or ENV (at character 35)"},
        {"ENV(1,2)", "ENV(A,D,S,R,time,shape) needs six arguments (at character 8)"},
        {"ENV(.2,.2,.6,.2,1s)", "ENV(A,D,S,R,time,shape) needs six arguments (at character 19)"},
        {"ENV(.2,.2,.6,.2,1s,rampUp(1)", "expected ) after ENV shape (at character 29)"},
        {"CurveUp(1,1s)", "CurveUp/CurveDown(depth,time,bend) needs three arguments (at character 13)"},
        {"CurveDown(1,1s,0", "CurveUp/CurveDown(depth,time,bend) needs three arguments (at character 17)"},
        {"CurveUp(foo,1s,0)", "CurveUp/CurveDown(depth,time,bend) needs three arguments (at character 9)"},
        {"ENV(0.2,0.2,0.6,0.2,2s,rampDown(1,1s))", "ENV owns ramp/step timing; omit the inner time (at character 35)"},
        {"rampUp(1,)", "shape requires amount and time (at character 10)"},
        {"stepUp(1,1s", "shape requires amount and time (at character 12)"},
        {"rampUp(1 2)", "expected ) after shape amount (at character 10)"},
        {"rampUp(0.5)", "standalone ramp requires time, e.g. rampDown(0.5,2s) (at character 12)"},
        {"sine(x,)", "oscillator needs input/depth and a period (at character 8)"},
        {"oscillate(1,1s", "oscillator needs input/depth and a period (at character 15)"},
        {"oscillate(1)", "oscillate(amount,time) needs a period (at character 12)"},
    };
    for (const ErrorCase& c : cases) {
        // A refusal comes back as a value and the expectations below are not fatal, so one run
        // goes through the whole table and prints the text of each row that is off.
        const ExpressionCompileResult result = CompileExpression(c.text);
        EXPECT_STREQ(result.error, c.error) << '"' << c.text << '"';
        // A refused text leaves the empty program, which evaluates to 0.
        EXPECT_TRUE(IsAllZero(result.program)) << '"' << c.text << '"';
    }
}

// Holds limits from the inside that the refusal table holds from the outside: 16 constants against
// 17, 86400 s against 86401, four LOOPs against five, slot 24 against 25. A change to one of these
// limits has to be made in both tables.
TEST(ExpressionCompileErrors, LimitsAcceptTheirLastAllowedValue)
{
    // The sum has 32 constants and 31 additions; this form always gives an odd count, so the next
    // longer one has 65 instructions and 64 is never met exactly. The row with the multiplication
    // sign is 256 bytes long but 255 characters. In the ENV row 0.2 + 0.3 + 0.5 makes 1, although
    // the level, its third argument, is 1 as well. The sent rows show that a leading zero,
    // capitals and blanks around the number are accepted.
    const std::string accepted[] = {
        Cat({"x", Repeat(" ", 254)}), // 255 characters
        Cat({"x", Repeat(" ", 252), "\xC3\x97" "1"}), // the multiplication sign counts as one character
        Cat({"1", Repeat("+1", 31)}), // 63 instructions
        NestedSums(16),
        "rampUp(1,86400s)",
        "LOOP(LOOP(LOOP(LOOP(rampUp(1,1s)))))",
        "ENV(0.2,0.3,1,0.5,1s,stepUp(1))",     // A + D + R exactly 1
        "CurveUp(1,1s,-1)+CurveDown(1,1s,1)",
        "sent(24)+SENT(03)",
        "sent( 3 )",
    };
    for (const std::string& text : accepted) {
        const ExpressionCompileResult result = CompileExpression(text);
        EXPECT_STREQ(result.error, "") << '"' << text << '"';
        EXPECT_TRUE(result.program.valid) << '"' << text << '"';
    }
}

// A loop body that is no shape cannot be written in text (any timed part makes
// its expression a shape), so the refusal is checked where it is made.
TEST(ExpressionCompileErrors, LoopEndRefusesABodyThatIsNoShape)
{
    ExpressionProgram program;
    ExpressionEmitter emitter(program);
    // Comes before the LoopBegin instruction; the value it returns is handed back to FinishLoop,
    // which closes the same body.
    const GatheredSpans outside = emitter.BeginLoopBody();
    // The emitter returns null on success and a refusal text otherwise. Stopping at the first
    // failed step keeps FinishLoop from being judged on a half-built body.
    ASSERT_EQ(emitter.Emit(ExpressionOp::LoopBegin), nullptr);
    ASSERT_EQ(emitter.EmitConstant(1.0f), nullptr);
    ASSERT_EQ(emitter.EmitConstant(2.0f), nullptr);
    // Makes the 2 just emitted a time in seconds, which the ramp takes together with the amount 1.
    ASSERT_EQ(emitter.EmitTimeUnit(1.0f, ValueKind::Seconds), nullptr);
    ASSERT_EQ(emitter.Emit(ExpressionOp::Ramp, 1.0f), nullptr);
    // This number comes after the finished ramp, so the body ends in a number instead of a shape.
    // The ramp is still there as a timed part, which sets this body apart from LOOP(x), refused
    // for having no duration.
    ASSERT_EQ(emitter.EmitConstant(3.0f), nullptr);
    const char* refusal = emitter.FinishLoop(outside, 0);
    ASSERT_NE(refusal, nullptr);
    EXPECT_STREQ(refusal, "LOOP wraps a timed shape or ENV");
}
