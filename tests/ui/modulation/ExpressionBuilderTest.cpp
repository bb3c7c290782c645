// The builder's text logic: its examples and refusals as tables over the real expression
// compiler, the parts a draft splits into, timing removed under ENV, and the number and time texts.
#include "engine/ExpressionCompiler.h"
#include "ui/modulation/ExpressionBuilder.h"
#include "ui/modulation/ExpressionParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kestrune::desktop::expression_builder {
namespace {

// Serves below as the "not found" result of find. An empty selection is passed to the builder as
// start and end both 0.
constexpr std::size_t kWhole = std::string::npos; // no selection

// Default settings with a few fields changed, so a table row states just what differs. It takes a
// plain function pointer, which a lambda without captures converts to.
Settings With(void (*change)(Settings&))
{
    Settings s;
    change(s);
    return s;
}

// One accepted edit. The last two members have defaults, so most rows can end after the expected
// text.
struct Applied {
    const char* draft;
    const char* selected; // the first occurrence of this text is selected; "" for none
    Element element;
    const char* expected;
    // True when the time was taken out of an existing shape because the new ENV around it now
    // carries the time.
    bool timingMoved = false;
    Settings settings = {};
};

// Turns a piece of text into the start and end offsets the builder takes, so the rows need no
// hand-counted numbers: "x" in "x*2" becomes 0 and 1. With no text selected both stay 0.
BuilderResult ApplyToFirst(const std::string& draft, const char* selected, Element element, const Settings& settings)
{
    std::size_t start = 0, end = 0;
    if (*selected != '\0') {
        start = draft.find(selected);
        EXPECT_NE(start, kWhole) << selected;
        end = start + std::string(selected).size();
    }
    return ApplyBuilderElement(draft, start, end, element, settings);
}

// The rows without settings use the defaults: depth 0.5, 2 s, envelope 0.2, 0.2, 0.6, 0.2 and bend
// 0.5. Changing a default in Settings changes the expected texts here.
TEST(ExpressionBuilder, ElementsInsertWrapAndCompile)
{
    // With nothing selected, an empty draft or a bare "x" is replaced, and any other content is
    // kept in parentheses with the new shape added to it. A shape that lands inside an ENV is
    // written without a time, as the ENV has one already: "rampUp(0.5)" and not "rampUp(0.5,2s)".
    // A selection is replaced by the shape.
    const Applied rows[] = {
        {"x", "", Element::Loop, "LOOP(rampDown(0.5,2s))"},
        {"x", "", Element::Envelope, "ENV(0.2,0.2,0.6,0.2,2s,rampDown(0.5))"},
        {"x", "", Element::Oscillate, "oscillate(0.5,2s)"},
        {"", "", Element::RampUp, "rampUp(0.5,2s)"},
        {"rampDown(0.5,2s)", "", Element::Envelope, "ENV(0.2,0.2,0.6,0.2,2s,rampDown(0.5))", true},
        {"rampDown(0.5,2s)", "", Element::StepUp, "(rampDown(0.5,2s))+stepUp(0.5,2s)"},
        {"ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))", "", Element::RampUp,
         "ENV(0.2,0.2,0.6,0.2,2s,(rampDown(1))+rampUp(0.5))"},
        {"x*2", "x", Element::CurveUp, "CurveUp(0.5,2s,0.5)*2"},
        {"x*2", "x", Element::RampDown, "rampDown(0.5,2s)*2"},
        {"ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))", "rampDown(1)", Element::StepDown,
         "ENV(0.2,0.2,0.6,0.2,2s,stepDown(0.5))"},
        // The loop element never goes inside a body: pressing it twice wraps twice.
        {"rampUp(1,bars(1))", "", Element::Loop, "LOOP(rampUp(1,bars(1)))"},
        {"LOOP(rampUp(1,bars(1)))", "", Element::Loop, "LOOP(LOOP(rampUp(1,bars(1))))"},
        // Every other element goes inside the wrappers, outermost first.
        {"LOOP(rampDown(0.5,2s))", "", Element::Envelope, "LOOP(ENV(0.2,0.2,0.6,0.2,2s,rampDown(0.5)))", true},
        {" LOOP(ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))) ", "", Element::RampUp,
         " LOOP(ENV(0.2,0.2,0.6,0.2,2s,(rampDown(1))+rampUp(0.5))) "},
        {"LOOP(rampDown(0.5,2s))", "", Element::Oscillate, "LOOP((rampDown(0.5,2s))+oscillate(0.5,2s))"},
        {"x", "", Element::CurveDown, "CurveDown(0.25,500ms,-1)",
         false, With([](Settings& s) { s.depth = 0.25, s.time = 500, s.unit = 1, s.bend = -1; })},
        {"x", "", Element::Oscillate, "oscillate(1,beats(0.33333333))",
         false, With([](Settings& s) { s.depth = 1, s.time = 1.0 / 3.0, s.unit = 2; })},
        // A + D + R of exactly 100 % leaves no hold time and is accepted.
        {"x", "", Element::Envelope, "ENV(0.4,0.4,0.6,0.2,2s,rampDown(0.5))",
         false, With([](Settings& s) { s.attack = 0.4, s.decay = 0.4, s.release = 0.2; })},
    };
    for (const Applied& row : rows) {
        // The element is traced as its number, because an enum class has no text of its own.
        SCOPED_TRACE(std::string(row.draft) + " / " + row.selected + " / " + std::to_string(int(row.element)));
        const BuilderResult result = ApplyToFirst(row.draft, row.selected, row.element, row.settings);
        // An empty message is how the builder reports success.
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(result.text, row.expected);
        EXPECT_EQ(result.timingMoved, row.timingMoved);
        // The real compiler has to accept the text too, so an expected string that is wrong in the
        // table itself does not go unnoticed.
        EXPECT_TRUE(dsp::CompileExpression(result.text).program.valid);
        // The fragment replaces exactly the range.
        const std::string draft = row.draft;
        EXPECT_EQ(draft.substr(0, result.rangeStart) + result.fragment + draft.substr(result.rangeEnd), result.text);
    }
}

// Splicing fragment and range together, as the rows above do, would also hold if the builder
// replaced the whole draft. These two results pin that the range is as small as the edit.
TEST(ExpressionBuilder, TheRangeAndFragmentOfASelection)
{
    const BuilderResult result = ApplyBuilderElement("x*2", 0, 1, Element::CurveUp, {});
    EXPECT_EQ(result.fragment, "CurveUp(0.5,2s,0.5)");
    EXPECT_EQ(result.rangeStart, 0u);
    EXPECT_EQ(result.rangeEnd, 1u);

    const BuilderResult body = ApplyBuilderElement("LOOP(rampDown(0.5,2s))", 0, 0, Element::Envelope, {});
    // Nothing was selected, yet the range is not empty: it is the place the element went to.
    // "LOOP(" ends at 5 and "rampDown(0.5,2s)" is 16 long, which gives 21, so the wrapper's own
    // text is left alone.
    EXPECT_EQ(body.rangeStart, 5u) << "the loop's body";
    EXPECT_EQ(body.rangeEnd, 21u);
}

// One refused edit. It has raw offsets instead of a text to find, because some rows need ranges
// that no text could give, such as an end before the start.
struct Refused {
    const char* what;
    std::string draft;
    std::size_t start;
    std::size_t end;
    Element element;
    Settings settings;
    std::string message; // a prefix for "Not added: "
};

// A refusal must hand back the draft unchanged together with a message for the hint.
TEST(ExpressionBuilder, RefusalsLeaveTheDraftAsItWas)
{
    // One character over the limit of 255, so the draft is refused before any element is added.
    const std::string tooLong(256, ' ');
    // 250 characters, of which "1.25" is selected and replaced by 14: 260 in all.
    const std::string draft250 = "x" + std::string(244, ' ') + "*1.25";
    // The "x", 244 blanks and the "*" come first, so this is 246.
    const std::size_t at = draft250.find("1.25");
    // Checks the arithmetic of the comment above, since the row proves nothing about the limit if
    // the draft has another length.
    EXPECT_EQ(draft250.size(), 250u);
    // 245 characters growing by 10 stays within the limit.
    const std::string draft245 = "x" + std::string(239, ' ') + "*1.25";
    // The NaN rows matter because every ordered comparison with NaN is false: a check written as
    // "time <= 0" would let it through. The ENV row selects the whole loop, so the envelope goes
    // around it, takes the 2 s from the ramp and leaves the loop without a period. With nothing
    // selected the envelope would go inside the loop and be accepted. In "x + 2" the 2 becomes a
    // shape, which the compiler will not add to a plain number.
    const Refused rows[] = {
        {"selection ends before it starts", "x*2", 2, 1, Element::RampUp, {},
         "Select a complete expression or leave the selection empty."},
        {"selection past the end", "x*2", 0, 4, Element::RampUp, {},
         "Select a complete expression or leave the selection empty."},
        {"draft over the limit", tooLong, 0, 0, Element::RampUp, {},
         "Shorten the draft to Kestrune's 255-character limit before using the builder."},
        {"zero time", "x", 0, 0, Element::Oscillate, With([](Settings& s) { s.time = 0; }),
         "Time must be positive. Choose seconds, ms, beats or bars."},
        {"time not a number", "x", 0, 0, Element::RampDown, With([](Settings& s) { s.time = std::nan(""); }),
         "Time must be positive. Choose seconds, ms, beats or bars."},
        {"unknown time unit", "x", 0, 0, Element::RampDown, With([](Settings& s) { s.unit = 4; }),
         "Time must be positive. Choose seconds, ms, beats or bars."},
        {"depth above 100 %", "x", 0, 0, Element::StepUp, With([](Settings& s) { s.depth = 1.5; }),
         "Depth must be between 0 and 100%."},
        {"negative depth", "x", 0, 0, Element::Envelope, With([](Settings& s) { s.depth = -0.01; }),
         "Depth must be between 0 and 100%."},
        {"a loop from x needs a period", "x", 0, 0, Element::Loop, With([](Settings& s) { s.time = -1; }),
         "Choose a positive loop period and a depth between 0 and 100%."},
        {"a loop from x needs a depth", "", 0, 0, Element::Loop, With([](Settings& s) { s.depth = 2; }),
         "Choose a positive loop period and a depth between 0 and 100%."},
        {"sustain above 100 %", "x", 0, 0, Element::Envelope, With([](Settings& s) { s.sustain = 1.2; }),
         "Envelope values must be between 0 and 100%."},
        {"attack not a number", "x", 0, 0, Element::Envelope, With([](Settings& s) { s.attack = std::nan(""); }),
         "Envelope values must be between 0 and 100%."},
        {"A + D + R of 110 %", "x", 0, 0, Element::Envelope,
         With([](Settings& s) { s.attack = 0.4, s.decay = 0.4, s.release = 0.3; }),
         "Attack + Decay + Release must total 100% or less. The remainder is hold time."},
        {"bend beyond convex", "x", 0, 0, Element::CurveUp, With([](Settings& s) { s.bend = 1.01; }),
         "Bend must be between -100% (concave) and 100% (convex)."},
        {"bend not a number", "x", 0, 0, Element::CurveDown, With([](Settings& s) { s.bend = std::nan(""); }),
         "Bend must be between -100% (concave) and 100% (convex)."},
        {"unknown element", "x", 0, 0, static_cast<Element>(9), {}, "Unknown builder element."},
        {"a 250-character draft grown by 10", draft250, at, at + 4, Element::RampUp, {},
         "This would exceed Kestrune's 255-character expression limit. Shorten the draft or select a smaller part."},
        {"a loop that lost its duration to ENV", "LOOP(rampDown(.5,2s))", 0, 21, Element::Envelope, {},
         "Not added: "},
        {"a shape added to a number", "x + 2", 4, 5, Element::Oscillate, {}, "Not added: "},
    };
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.what);
        const BuilderResult result = ApplyBuilderElement(row.draft, row.start, row.end, row.element, row.settings);
        // Text and fragment are both harmless to use after a refusal: the draft as it was and
        // nothing to insert.
        EXPECT_EQ(result.text, row.draft);
        EXPECT_EQ(result.fragment, "");
        // The builder's own messages are compared in full. For the ones it passes on from the
        // compiler just the prefix is fixed, so the compiler's wording can change without touching
        // this table.
        if (row.message == "Not added: ") {
            // rfind with position 0 looks at the start of the string and nowhere else, so it works
            // as a "starts with".
            EXPECT_EQ(result.message.rfind(row.message, 0), 0u) << result.message;
            EXPECT_GT(result.message.size(), row.message.size()) << "the compiler's message follows";
        } else {
            EXPECT_EQ(result.message, row.message);
        }
    }

    // 245 - 4 + 14 = 255, exactly at the limit and still accepted. Together with the 260 above
    // this shows the length is checked on the result, not on the draft.
    const BuilderResult within = ApplyBuilderElement(draft245, draft245.find("1.25"), draft245.find("1.25") + 4,
                                                     Element::RampUp, {});
    EXPECT_EQ(within.message, "");
    EXPECT_EQ(within.text.size(), 255u);
}

// Parts come in the order in which their parentheses close, so inner calls precede the ones around
// them. A LOOP or ENV is followed by an entry for its body. The part picker shows them in this
// order.
TEST(ExpressionBuilder, PartsOfADraft)
{
    struct Row {
        const char* text;
        std::vector<ExpressionPart> parts;
    };
    // The body of the LOOP row is 5 to 19 with its blanks, while the shape in it is 6 to 18.
    // Parentheses without a name are a "group", blanks may stand between a name and its
    // parenthesis, and a surplus ")" is ignored. A call that is not closed gives no part, which is
    // the usual state while typing.
    const Row rows[] = {
        {"ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))",
         {{"rampdown", 23, 34}, {"env", 0, 35}, {"env body", 23, 34}}},
        {"LOOP( rampUp(1,2s) )", {{"rampup", 6, 18}, {"loop", 0, 20}, {"loop body", 5, 19}}},
        {"(x) * sin  (x))", {{"group", 0, 3}, {"sin", 6, 14}}},
        {"x*2", {}},
        {"oscillate(0.5,2s", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parts = SplitExpressionParts(row.text);
        // Has to stop on a mismatch, because the loop below indexes both lists.
        ASSERT_EQ(parts.size(), row.parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].name, row.parts[i].name);
            EXPECT_EQ(parts[i].start, row.parts[i].start);
            EXPECT_EQ(parts[i].end, row.parts[i].end);
        }
    }
}

// Under an ENV the envelope sets the time, so the ramps and steps in it lose theirs, and the flag
// tells the caller that this happened.
TEST(ExpressionBuilder, TimingRemovedUnderAnEnvelope)
{
    struct Row {
        const char* text;
        const char* stripped;
        bool moved;
    };
    // Oscillate and the curves keep their time. An inner ENV is left whole, since it has its own
    // time, but a LOOP is searched. Names match in any case, and the blank before the removed
    // argument goes with it, while the one before the parenthesis stays. The unclosed ramp in the
    // last row is not touched.
    const Row rows[] = {
        {"rampDown(0.5,2s)", "rampDown(0.5)", true},
        {"stepUp(0.5,500ms)+RampUp (1, beats(1))", "stepUp(0.5)+RampUp (1)", true},
        {"oscillate(0.5,2s)", "oscillate(0.5,2s)", false},
        {"CurveUp(0.5,2s,0.5)", "CurveUp(0.5,2s,0.5)", false},
        {"rampDown(0.5)", "rampDown(0.5)", false},
        {"ENV(0.2,0.2,0.6,0.2,2s,rampDown(1,2s))", "ENV(0.2,0.2,0.6,0.2,2s,rampDown(1,2s))", false},
        {"LOOP(rampDown(.5,2s))*2", "LOOP(rampDown(.5))*2", true},
        {"x*2 + rampDown(0.5,2s", "x*2 + rampDown(0.5,2s", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // An output argument, started at false for each row so that a true from the row before
        // cannot carry over.
        bool moved = false;
        EXPECT_EQ(StripWrappedTiming(row.text, moved), row.stripped);
        EXPECT_EQ(moved, row.moved);
    }
    bool moved = false;
    // The third argument is the nesting depth reached so far. Past the limit the text comes back
    // unchanged and the flag stays false, which bounds the recursion on deeply nested input.
    EXPECT_EQ(StripWrappedTiming("rampDown(0.5,2s)", moved, 65), "rampDown(0.5,2s)") << "beyond the nesting limit";
    EXPECT_FALSE(moved);
}

// The body is the argument after the fifth comma of the ENV itself, so the four levels and the
// time before it do not count as inside.
TEST(ExpressionBuilder, PositionsInsideAnEnvelopeBody)
{
    // Here the time is at 22, the fifth comma at 24 and the body starts at 25. The parentheses
    // within the body must not end it early: "+y" comes after a closed group and is still inside.
    const std::string env = "x*ENV(0.2,0.2,0.6,0.2,2s,(rampDown(1))+y) + rampUp(1,2s)";
    struct Row {
        std::size_t position;
        bool inside;
    };
    const Row rows[] = {
        {0, false},
        {env.find("2s"), false},                  // the time argument
        {env.find("(rampDown"), true},            // the start of the shape argument
        {env.find("rampDown"), true},             // inside a group inside it
        {env.find("+y"), true},
        {env.find(" + rampUp"), false},           // after the ENV closed
        {env.size() + 10, false},                 // past the end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(IsInsideEnvelopeBody(env, row.position), row.inside);
    }
    // "env (" is 5 characters, the levels 8 and "1s," 3, so 16 is the end of the text. The answer
    // is already true there, before a body or a closing parenthesis has been typed.
    EXPECT_TRUE(IsInsideEnvelopeBody("env (1,0,1,0,1s,", 16)) << "lower case, blank before the parenthesis";
}

// These texts go into the draft, so they must be ones the expression compiler reads back, whatever
// the locale.
TEST(ExpressionBuilder, NumbersAndTimesInExpressionSyntax)
{
    struct Row {
        double time;
        int unit;
        const char* text;
    };
    // Numbers have at most eight significant digits, so a third is 0.33333333 and 1234567890
    // rounds to 1.2345679e+09. Units run from 0 to 3; outside them the text is empty.
    const Row rows[] = {
        {2, 0, "2s"},           {0.5, 1, "0.5ms"},    {1, 2, "beats(1)"},        {1, 3, "bars(1)"},
        {1.0 / 3.0, 0, "0.33333333s"}, {1234567890, 1, "1.2345679e+09ms"}, {2, 4, ""}, {2, -1, ""},
    };
    for (const Row& row : rows) {
        Settings s;
        s.time = row.time;
        s.unit = row.unit;
        EXPECT_EQ(FormatExpressionTime(s), row.text);
    }
    EXPECT_EQ(FormatBuilderNumber(0.5), "0.5");
    EXPECT_EQ(FormatBuilderNumber(-1), "-1");
    // The sum is not exactly 0.3 in binary, but the difference is far beyond the eighth digit and
    // does not show.
    EXPECT_EQ(FormatBuilderNumber(0.1 + 0.2), "0.3");
    // A locale with a decimal comma does not change the text.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because setlocale returns a pointer into storage that the next call may overwrite.
    const std::string saved = before != nullptr ? before : "C";
    // Gives null where this locale is not installed, and the check is then left out instead of
    // failing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(FormatBuilderNumber(0.25), "0.25");
        // The locale belongs to the whole process, so it is put back before other tests format
        // numbers.
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    // Both ends belong to the range, and there is no tolerance above 1.
    EXPECT_TRUE(IsUnitFraction(0));
    EXPECT_TRUE(IsUnitFraction(1));
    EXPECT_FALSE(IsUnitFraction(1.0000001));
    EXPECT_FALSE(IsUnitFraction(std::numeric_limits<double>::infinity()));
}

} // namespace
} // namespace kestrune::desktop::expression_builder
