/*
 * Runs hand-built programs through EvaluateExpression, without the compiler, to pin what broken,
 * oversized or non-finite programs and inputs give. Step values listed in a test are turned into
 * instructions by Program, which marks the result valid, so a test that needs a refused program
 * changes fields afterwards. Plain value programs fall back to 0, while a shape whose timed part
 * does nothing leaves the base that comes from x.
 */
#include "engine/ExpressionEvaluator.h"
#include "engine/ExpressionOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace kestrune::dsp;

namespace {

// One instruction in short form, with the operation first and its value second, so that a step can
// leave out the rest. Omitted fields are 0 or false.
struct Step {
    ExpressionOp op;
    float value = 0.0f;
    std::uint8_t argument = 0;
    bool beats = false;
    float value2 = 0.0f;
};

// A hand-built program, as a damaged patch may carry one.
ExpressionProgram Program(std::initializer_list<Step> steps, bool shape = false)
{
    ExpressionProgram p;
    for (const Step& s : steps) {
        ExpressionInstruction& in = p.instructions[p.count++];
        in.op = static_cast<std::uint8_t>(s.op);
        in.value = s.value;
        in.argument = s.argument;
        in.beats = s.beats;
        in.value2 = s.value2;
    }
    p.valid = true;
    p.returns_shape = shape;
    return p;
}

Step Constant(float v) { return Step{ExpressionOp::PushConstant, v}; }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(ExpressionEvaluator, ProgramsThatAreNotRunnableGiveZero)
{
    ExpressionInputs in;
    in.x = 0.7f;
    in.env = 0.3f;
    EXPECT_EQ(EvaluateExpression(ExpressionProgram{}, in), 0.0f);

    ExpressionProgram cleared = Program({Constant(5.0f)});
    cleared.valid = false;
    EXPECT_EQ(EvaluateExpression(cleared, in), 0.0f);

    ExpressionProgram tooLong = Program({Constant(5.0f)});
    // Only the count is raised: the one filled instruction would give 5, so the 0 shows that the
    // count refuses the program.
    tooLong.count = 65;
    EXPECT_EQ(EvaluateExpression(tooLong, in), 0.0f);
}

TEST(ExpressionEvaluator, StackAndLoopLimitsEndTheEvaluationWithZero)
{
    const ExpressionInputs in;
    ExpressionProgram sixteen;
    // Pushes 1 to 16 and never pops, so the last value, 16, is on top and becomes the result. A
    // seventeenth push is one too many for the stack, and the result is then 0, not 16 or 17.
    for (int i = 0; i < 16; ++i)
        sixteen.instructions[i] = ExpressionInstruction{0, static_cast<float>(i + 1), 0, false, 0.0f};
    sixteen.count = 16;
    sixteen.valid = true;
    EXPECT_EQ(EvaluateExpression(sixteen, in), 16.0f);
    ExpressionProgram seventeen = sixteen;
    seventeen.instructions[16] = ExpressionInstruction{0, 17.0f, 0, false, 0.0f};
    seventeen.count = 17;
    EXPECT_EQ(EvaluateExpression(seventeen, in), 0.0f);

    // Nesting is allowed four deep: each end hands the 3 on to the loop around it, and a fifth
    // loop makes the whole result 0.
    const Step loop{ExpressionOp::LoopBegin, 1.0f};
    const Step end{ExpressionOp::LoopEnd};
    EXPECT_EQ(EvaluateExpression(Program({loop, loop, loop, loop, Constant(3), end, end, end, end}), in), 3.0f);
    EXPECT_EQ(EvaluateExpression(Program({loop, loop, loop, loop, loop, Constant(3), end, end, end, end, end}), in),
              0.0f);
    EXPECT_EQ(EvaluateExpression(Program({Constant(3), end}), in), 0.0f); // no loop open
    // A loop period of 0 or NaN ends the evaluation, so the 3 in the body is not returned.
    EXPECT_EQ(EvaluateExpression(Program({Step{ExpressionOp::LoopBegin, 0.0f}, Constant(3), end}), in), 0.0f);
    EXPECT_EQ(EvaluateExpression(Program({Step{ExpressionOp::LoopBegin, kNaN}, Constant(3), end}), in), 0.0f);
    // The body's value replaces the marker, or stands alone when the marker was taken.
    EXPECT_EQ(EvaluateExpression(Program({loop, Constant(3), Step{ExpressionOp::Add}, end}), in), 3.0f);
}

TEST(ExpressionEvaluator, MalformedInstructionsAreHandledAsDocumented)
{
    ExpressionInputs in;
    in.x = 0.5f;
    in.sent[23] = 0.75f;
    // Unknown operations 40 and 255 are skipped and leave the 2. Overflow to infinity (1e30 *
    // 1e30) and NaN (-1 to the power 0.5) come back as 0. Sent row 23 is read, but for 24, 1.5, -1
    // or NaN the result is 0, not the 4 pushed before.
    const struct {
        ExpressionProgram program;
        float expected;
    } cases[] = {
        {Program({Constant(2), Step{static_cast<ExpressionOp>(40)}, Step{static_cast<ExpressionOp>(255)}}), 2.0f},
        {Program({Constant(3), Step{ExpressionOp::Subtract}}), -3.0f}, // the missing operand reads 0
        {Program({Step{ExpressionOp::Clamp}}), 0.0f},
        {Program({Step{ExpressionOp::PushInput, 0.0f, 10}}), 0.0f},
        {Program({Step{ExpressionOp::PushInput, 0.0f, 0}}), 0.5f},
        {Program({Constant(kInf)}), 0.0f},
        {Program({Constant(kNaN)}), 0.0f},
        {Program({Constant(1e30f), Constant(1e30f), Step{ExpressionOp::Multiply}}), 0.0f},
        {Program({Constant(-1), Constant(0.5f), Step{ExpressionOp::Pow}}), 0.0f},
        {Program({Step{ExpressionOp::Sent, 23.0f}}), 0.75f},
        {Program({Constant(4), Step{ExpressionOp::Sent, 24.0f}}), 0.0f},
        {Program({Constant(4), Step{ExpressionOp::Sent, 1.5f}}), 0.0f},
        {Program({Constant(4), Step{ExpressionOp::Sent, -1.0f}}), 0.0f},
        {Program({Constant(4), Step{ExpressionOp::Sent, kNaN}}), 0.0f},
        {Program({Constant(2), Step{ExpressionOp::TimeUnit, 4.0f}}), 8.0f},
        {Program({Constant(1), Step{ExpressionOp::Level, kInf}}, true), 0.5f},
        {Program({}, true), 0.5f}, // an empty shape leaves the base
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(EvaluateExpression(cases[i].program, in), cases[i].expected) << "case " << i;
}

TEST(ExpressionEvaluator, TimedPartsWithoutPositiveDurationStayAtTheirStart)
{
    ExpressionInputs in;
    in.seconds = 5.0;
    in.x = 0.5f;
    const Step ramp{ExpressionOp::Ramp, 1.0f};
    const Step step{ExpressionOp::Step, 1.0f};
    // The durations 0 and -1 keep both parts at their start even after 5 seconds, so only the base
    // 0.5 from x remains.
    EXPECT_EQ(EvaluateExpression(Program({Constant(1), Constant(0), ramp}, true), in), 0.5f);
    EXPECT_EQ(EvaluateExpression(Program({Constant(1), Constant(-1), step}, true), in), 0.5f);
    // An envelope without a positive span counts as finished.
    EXPECT_EQ(EvaluateExpression(Program({Constant(0), Constant(0), Constant(1), Constant(0), Constant(0), Constant(1),
                                          Step{ExpressionOp::Envelope}}),
                                 in),
              0.0f);
    // An oscillator without a positive period sits at phase 0.
    ExpressionProgram oscillator = Program({Constant(1), Constant(0), Step{ExpressionOp::Oscillator, 0.0f}}, true);
    oscillator.has_oscillator = true;
    EXPECT_EQ(EvaluateExpression(oscillator, in), 0.5f);
}

TEST(ExpressionEvaluator, NonFiniteInputsNeverLeakIntoTheResult)
{
    ExpressionInputs in;
    in.x = kNaN;
    in.seconds = kInf;
    in.maximum = kInf;
    ExpressionProgram shape = Program({Constant(1), Constant(1), Step{ExpressionOp::Ramp, 1.0f}}, true);
    EXPECT_TRUE(std::isfinite(EvaluateExpression(shape, in)));
    // The flag is set although the program has no Oscillator step, so the second run differs from
    // the first in the flag alone.
    shape.has_oscillator = true;
    EXPECT_TRUE(std::isfinite(EvaluateExpression(shape, in)));
    // Argument 0 reads x, so the NaN there must turn into exactly 0.
    EXPECT_EQ(EvaluateExpression(Program({Step{ExpressionOp::PushInput}}), in), 0.0f);
}
