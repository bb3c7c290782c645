/*
 * Runs expression texts through CompileExpression and compares what the compiled program gives
 * with known numbers. The value table passes each program to EvaluateExpression together with
 * inputs built for one moment, tempo, range and target control. A second table binds names to
 * input fields, and a third reads the flags and preview duration from the program without
 * evaluating it. Every row compiles its own program, so rows share no state and can be added or
 * reordered freely. A text that fails to compile ends its test at once, with the compiler's
 * message.
 */
#include "engine/ExpressionCompiler.h"
#include "engine/ExpressionEvaluator.h"
#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace kestrune::dsp;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Rows are filled in member order, so the members with defaults must stay last. A row that sets
// the range has to spell out the tempo before it, as the 0..10 ramp rows do with 120.0f.
struct ValueCase {
    std::string text;
    // Serves twice: it is what `x` reads in the text, and it is the base from which shapes move.
    // "rampUp(1,2s)" never mentions x, yet starts at 0.25 when this is 0.25.
    float x;
    double seconds;
    float expected;
    // At the default a beat lasts 0.5 s and a bar 2 s, which is why "rampUp(1,bars(1))" is halfway
    // at 1 s.
    float bpm = 120.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // Selects the scale on which movement is measured. The two cutoff rows need it: from about
    // 692.8 Hz a swing measured in plain hertz would peak near 1365.6, whereas on the control's
    // own scale it reaches 24000 and 20.
    ControlId target = kNoControl;
};

// Fields not set here keep the defaults of ExpressionInputs, so rows of the value table should use
// no named input other than x.
ExpressionInputs InputsAt(float x, double seconds, float bpm, float minimum, float maximum, ControlId target)
{
    ExpressionInputs in;
    in.x = x;
    in.seconds = seconds;
    // Derived from the seconds, so both clocks agree as at a constant tempo. At 0.5 s, 120 BPM
    // gives 1 beat, half of beats(2), while 60 BPM gives 0.5 beat, a quarter of it.
    in.beats = seconds * bpm / 60.0;
    in.bpm = bpm;
    in.minimum = minimum;
    in.maximum = maximum;
    in.target = target;
    return in;
}

// Geometric middle of the cutoff's 20..24000 Hz range: its normalised position is 0.5.
const float kCutoffMiddle = std::sqrt(20.0f * 24000.0f);

} // namespace

// Operators act on a shape's movement away from the base, not on the finished value.
// "sine(input,beats(1))*0.5" from 0.5 has room 0.5, is at its peak after a quarter beat (0.125 s),
// and so gives 0.5 + 0.5 * 0.5 = 0.75. In the same way "-rampUp(1,2s)" turns +0.5 into -0.5 and
// ends at 0. The sum is limited to the range last: "rampUp(1,1s)*3" from 0.5 would be 2 and gives
// 1.
TEST(ExpressionValues, TextInputsAndTimeGiveTheValue)
{
    // Half way through a curve with exponent 2^-3 = 0.125, about 0.917. The opposite bend has
    // exponent 2^3 = 8, and 0.5^8 = 0.00390625.
    const float root8 = std::pow(0.5f, 0.125f);
    // An amount scales the distance to the end of the range: rampUp(1,2s) from 0.25 after 1 s is
    // 0.25 + 0.75 * 0.5 = 0.625. The first four ENV arguments are attack, decay, sustain level and
    // release, with the times as fractions of the span, so 0.375 lies halfway down from 1 to 0.5.
    // Some literals are split, as in "\x97" "3", because a hex escape takes in every hex digit
    // that follows and would swallow the 3. The two rounding calls give 3 and -3, so halves go
    // away from zero.
    const ValueCase cases[] = {
        // Ramps move from the base towards the maximum (up) or minimum (down) and hold.
        {"rampUp(1,2s)", 0.25f, 0.0, 0.25f},
        {"rampUp(1,2s)", 0.25f, 1.0, 0.625f},
        {"rampUp(1,2s)", 0.25f, 2.0, 1.0f},
        {"rampUp(1,2s)", 0.25f, 7.0, 1.0f},
        {"rampDown(1,2s)", 0.25f, 1.0, 0.125f},
        {"rampDown(1,2s)", 0.25f, 9.0, 0.0f},
        {"rampDown(0.5,2s)", 0.5f, 2.0, 0.25f},
        {"rampUp(3,2s)", 0.0f, 2.0, 1.0f}, // the amount is limited to 1
        {"rampUp(1,2s)", 5.0f, 1.0, 7.5f, 120.0f, 0.0f, 10.0f},
        {"rampUp(1,2s)", 12.0f, 1.0, 10.0f, 120.0f, 0.0f, 10.0f}, // the base is limited to the range
        {"rampUp(1,beats(2))", 0.0f, 0.5, 0.5f, 120.0f},
        {"rampUp(1,beats(2))", 0.0f, 0.5, 0.25f, 60.0f},
        {"rampUp(1,bars(1))", 0.0f, 1.0, 0.5f},
        {"rampUp(1,500ms)", 0.0f, 0.25, 0.5f},
        {"rampUp(1,ms(500))", 0.0f, 0.25, 0.5f},
        {"rampUp(1,seconds(0.5))", 0.0f, 0.25, 0.5f},
        {"rampUp(1,1s+1s)", 0.0f, 1.0, 0.5f},
        {"rampUp(1,2s*2)", 0.0f, 2.0, 0.5f},
        {"rampUp(1,4s/2)", 0.0f, 1.0, 0.5f},
        // A step adds nothing until its time and all of it from then on.
        {"stepUp(1,1s)", 0.25f, 0.999, 0.25f},
        {"stepUp(1,1s)", 0.25f, 1.0, 1.0f},
        {"stepDown(0.5)", 0.5f, 0.0, 0.25f},
        // Envelope with A + D + R = 1: no hold, back at the base from the end of its span.
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 0.125, 0.5f},
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 0.25, 1.0f},
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 0.375, 0.75f},
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 0.5, 0.5f},
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 0.75, 0.25f},
        {"ENV(0.25,0.25,0.5,0.5,1s,stepUp(1))", 0.0f, 1.0, 0.0f},
        {"ENV(0.1,0.1,0.5,0.1,10s,stepUp(1))", 0.0f, 5.0, 0.5f},
        {"ENV(0,0,1,0,2s,rampUp(1))", 0.0f, 1.0, 1.0f},
        // A loop of 2 seconds and 2 beats: the seconds win at 120 BPM, the beats (4 s) at 30 BPM.
        {"LOOP(rampUp(1,2s)+stepUp(0,beats(2)))", 0.0f, 1.0, 0.5f, 120.0f},
        {"LOOP(rampUp(1,2s)+stepUp(0,beats(2)))", 0.0f, 2.5, 0.25f, 120.0f},
        {"LOOP(rampUp(1,2s)+stepUp(0,beats(2)))", 0.0f, 3.0, 0.5f, 120.0f},
        {"LOOP(rampUp(1,2s)+stepUp(0,beats(2)))", 0.0f, 3.0, 1.0f, 30.0f},
        {"LOOP(rampUp(1,2s)+stepUp(0,beats(2)))", 0.0f, 5.0, 0.5f, 30.0f},
        {"LOOP(rampDown(.5,2s))", 1.0f, 3.0, 0.75f},
        {"LOOP(rampDown(.5,2s))", 1.0f, 4.0, 1.0f},
        {"LOOP(ENV(.2,.2,.6,.2,bars(1),rampDown(1)))", 1.0f, 2.0 + 0.8, 0.4f},
        // Operators: precedence, associativity and the leading minus.
        {"-2^2", 0.0f, 0.0, -4.0f},
        {"2^3^2", 0.0f, 0.0, 512.0f},
        {"2^-1", 0.0f, 0.0, 0.5f},
        {"-x^2", 3.0f, 0.0, -9.0f},
        {"1+2*3", 0.0f, 0.0, 7.0f},
        {"(1+2)*3", 0.0f, 0.0, 9.0f},
        {"10-4-3", 0.0f, 0.0, 3.0f},
        {"8/4/2", 0.0f, 0.0, 1.0f},
        {"+-+1", 0.0f, 0.0, -1.0f},
        {"x", 3.0f, 0.0, 3.0f}, // a plain number is not limited to the range
        // Guarded math.
        {"1/1e-9", 0.0f, 0.0, 0.0f},
        {"x/0", 2.0f, 0.0, 0.0f},
        {"1/1e-7", 0.0f, 0.0, 1e7f},
        {"ln(0)", 0.0f, 0.0, 0.0f},
        {"log2(x)", -1.0f, 0.0, 0.0f},
        {"log10(1000)", 0.0f, 0.0, 3.0f},
        {"ln(e)+log(e)", 0.0f, 0.0, 2.0f},
        {"sqrt(-4)", 0.0f, 0.0, 0.0f},
        {"sqrt(2.25)", 0.0f, 0.0, 1.5f},
        {"asin(2)", 0.0f, 0.0, kPi / 2.0f},
        {"acos(-3)", 0.0f, 0.0, kPi},
        {"exp(100)", 0.0f, 0.0, 0.0f}, // not finite, so 0
        {"exp2(3)+pow(2,10)", 0.0f, 0.0, 1032.0f},
        {"floor(-1.5)+ceil(1.2)", 0.0f, 0.0, 0.0f},
        {"round(2.5)-round(-2.5)", 0.0f, 0.0, 6.0f},
        {"sign(-0.1)+sign(0)*9+sign(7)", 0.0f, 0.0, 0.0f},
        {"abs(-2)+min(3,2)+max(3,2)", 0.0f, 0.0, 7.0f},
        {"clamp(5,2,1)", 0.0f, 0.0, 2.0f},
        {"lerp(2,4,0.25)", 0.0f, 0.0, 2.5f},
        {"tanh(0)+cosine(pi)+sin(tau/4)", 0.0f, 0.0, 0.0f},
        {"atan(1)*4-tan(0)", 0.0f, 0.0, kPi},
        {"SIN(0)+Cos(0)+PI-pi+X", 1.0f, 0.0, 2.0f},
        // Unicode operators and spaces read as their ASCII forms.
        {"2\xC3\x97" "3", 0.0f, 0.0, 6.0f},
        {"6\xC3\xB7" "3", 0.0f, 0.0, 2.0f},
        {"5\xE2\x88\x92" "3", 0.0f, 0.0, 2.0f},
        {"\xE2\x88\x92" "2^2", 0.0f, 0.0, -4.0f},
        {"1\xC2\xA0+\xE2\x80\xAF" "2\xE2\x80\x89", 0.0f, 0.0, 3.0f},
        {"1\n+\r2\t*\x0B" "3\x0C", 0.0f, 0.0, 7.0f},
        // Shapes combine with operators and never leave the range.
        {"rampUp(1,2s)*0.5", 0.0f, 2.0, 0.5f},
        {"-rampUp(1,2s)", 0.5f, 2.0, 0.0f},
        {"rampUp(0.5,1s)+rampUp(0.5,1s)", 0.0f, 1.0, 1.0f},
        {"rampUp(1,1s)*rampUp(1,1s)", 0.0f, 0.5, 0.25f},
        {"rampUp(1,1s)*3", 0.5f, 1.0, 1.0f},
        {"rampUp(1,1s)/2", 0.0f, 1.0, 0.5f},
        // Curves: the bend sets the exponent 2^(3 bend) rising, 2^(-3 bend) falling.
        {"CurveUp(1,1s,0)", 0.0f, 0.5, 0.5f},
        {"CurveUp(1,1s,1)", 0.0f, 0.5, 0.00390625f},
        {"CurveUp(1,1s,-1)", 0.0f, 0.5, root8},
        {"CurveDown(1,1s,1)", 1.0f, 0.5, 1.0f - root8},
        {"CurveDown(1,1s,-1)", 1.0f, 0.5, 1.0f - 0.00390625f},
        {"CurveUp(.5,beats(2),-.5)", 0.0f, 0.5, 0.5f * std::pow(0.5f, std::exp2(-1.5f))},
        // Oscillators swing around the base by the room left on its nearer side.
        {"sine(x,1s)", 0.25f, 0.0, 0.25f},
        {"sine(x,1s)", 0.25f, 0.25, 0.5f},
        {"sine(x,1s)", 0.25f, 0.75, 0.0f},
        {"oscillate(0.5,1s)", 0.25f, 0.25, 0.375f},
        {"sine(input,beats(1))*0.5", 0.5f, 0.125, 0.75f},
        {"rampUp(1,2s)+sine(x,1s)", 0.25f, 1.0, 0.625f},
        {"sine(x,1s)", kCutoffMiddle, 0.25, 24000.0f, 120.0f, 20.0f, 24000.0f, 9},
        {"sine(x,1s)", kCutoffMiddle, 0.75, 20.0f, 120.0f, 20.0f, 24000.0f, 9},
    };
    // The message repeats the row's text, input, time and tempo, since many rows share one text
    // and the text alone would not identify the failing one.
    for (const ValueCase& c : cases) {
        const ExpressionCompileResult compiled = CompileExpression(c.text);
        ASSERT_TRUE(compiled.program.valid) << c.text << ": " << compiled.error;
        const ExpressionInputs in = InputsAt(c.x, c.seconds, c.bpm, c.minimum, c.maximum, c.target);
        // Relative above 1 and absolute below it: 24000 may be off by 0.048 and 1e7 by 20, while
        // an expected 0 still allows 2e-6. A purely relative tolerance would demand an exact match
        // for the zero rows.
        const float tolerance = 2e-6f * std::max(1.0f, std::fabs(c.expected));
        EXPECT_NEAR(EvaluateExpression(compiled.program, in), c.expected, tolerance)
            << c.text << " x=" << c.x << " t=" << c.seconds << " bpm=" << c.bpm;
    }
}

// Names are matched without regard to case, as ENV1 and Sent(24) show. A bare env reads the input,
// whereas ENV followed by arguments, as in the value table, builds an envelope.
TEST(ExpressionValues, InputNamesReadTheirFields)
{
    // No two fields set below share a value, so a name that reads its neighbour's field fails its
    // row. Keep new values distinct as well.
    ExpressionInputs in;
    in.x = 0.5f;
    in.env = 1.5f;
    in.lfo1 = 2.5f;
    in.lfo2 = 3.5f;
    in.velocity = 4.5f;
    in.key = 5.5f;
    in.pressure = 6.5f;
    in.timbre = 7.5f;
    in.random = 8.5f;
    in.cc = 9.5f;
    // sent(n) counts from 1 while the array counts from 0: sent(1) reads index 0 and sent(24)
    // reads index 23. The leading zero in sent(03) does not change the number, so it reads index
    // 2.
    in.sent[0] = -0.25f;
    in.sent[2] = 0.75f;
    in.sent[23] = 0.125f;
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"x", 0.5f},        {"input", 0.5f},  {"env", 1.5f},  {"ENV1", 1.5f},    {"lfo1", 2.5f},
        {"lfo2", 3.5f},     {"velocity", 4.5f}, {"vel", 4.5f}, {"key", 5.5f},     {"pressure", 6.5f},
        {"press", 6.5f},    {"timbre", 7.5f}, {"random", 8.5f}, {"rand", 8.5f},   {"cc", 9.5f},
        {"sent(1)", -0.25f}, {"sent(03)", 0.75f}, {"Sent(24)", 0.125f}, {"pi", kPi}, {"tau", 2.0f * kPi},
        {"e", std::numbers::e_v<float>},
    };
    for (const auto& c : cases) {
        const ExpressionCompileResult compiled = CompileExpression(c.text);
        ASSERT_TRUE(compiled.program.valid) << c.text << ": " << compiled.error;
        // A name returns its stored float without arithmetic, so the comparison can be tighter
        // than in the value table: within 4 units in the last place.
        EXPECT_FLOAT_EQ(EvaluateExpression(compiled.program, in), c.expected) << c.text;
    }
}

// The duration is the longest timed part once beats are turned into seconds. Next to a 3 s ramp,
// beats(2) lasts 1 s at 120 BPM and loses, while beats(8) lasts 4 s and wins.
TEST(ExpressionValues, ProgramFlagsAndPreviewSpans)
{
    const struct {
        const char* text;
        // True as soon as a shape takes part, also when it is scaled by a number. sine is a shape,
        // but sin is ordinary math and leaves this false.
        bool shape;
        // Set for an oscillator at any depth, including one inside LOOP or ENV.
        bool oscillator;
        bool loop;
        // Used only for the duration, not for compiling: one program answers for any tempo, so
        // bars(1) gives 2 s at 120 BPM and 4 s at 60.
        float bpm;
        // An oscillator counts for four periods, so 500ms gives 2 s. Inside the 4 s envelope those
        // 2 s are the shorter part, and the envelope decides.
        float previewSeconds;
    } cases[] = {
        {"x", false, false, false, 120.0f, 2.0f},          // no timed parts: 2 seconds
        {"sin(x)*0.25", false, false, false, 120.0f, 2.0f}, // ordinary math
        {"sine(x,500ms)", true, true, false, 120.0f, 2.0f}, // four periods
        {"sine(input,2s)*0.25", true, true, false, 120.0f, 8.0f},
        {"rampUp(1,bars(1))", true, false, false, 120.0f, 2.0f},
        {"rampUp(1,bars(1))", true, false, false, 60.0f, 4.0f},
        {"rampUp(1,3s)+rampUp(1,beats(2))", true, false, false, 120.0f, 3.0f},
        {"rampUp(1,3s)+rampUp(1,beats(8))", true, false, false, 120.0f, 4.0f},
        {"LOOP(rampDown(.5,2s))", true, false, true, 120.0f, 2.0f},
        {"LOOP(sine(x,500ms))", true, true, true, 120.0f, 0.5f}, // one loop period, not four
        {"ENV(0.2,0.1,0.7,0.3,4s,sine(input,500ms)*0.5)", true, true, false, 120.0f, 4.0f},
        {"stepDown(0.5)", true, false, false, 120.0f, 2.0f},
    };
    for (const auto& c : cases) {
        const ExpressionCompileResult compiled = CompileExpression(c.text);
        ASSERT_TRUE(compiled.program.valid) << c.text << ": " << compiled.error;
        EXPECT_EQ(compiled.program.returns_shape, c.shape) << c.text;
        EXPECT_EQ(compiled.program.has_oscillator, c.oscillator) << c.text;
        EXPECT_EQ(compiled.program.has_loop, c.loop) << c.text;
        EXPECT_FLOAT_EQ(compiled.program.DurationSeconds(c.bpm), c.previewSeconds) << c.text;
    }
}
