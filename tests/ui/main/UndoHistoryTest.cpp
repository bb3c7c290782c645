// The undo history's bounds and its redo branch, one scenario per row.
#include "ui/main/UndoHistory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace kestrune::desktop {
namespace {

// Runs short scripts of pushes and steps against a fresh history, then checks its entry count,
// cursor, oldest text and labels. Small helpers build the scripts, and the parameterised test
// replays each one in order. Two plain tests add what the final shape can't show: how many undos
// are really possible, and what stepping does when there are no entries.
struct Step {
    enum Kind { Push, Back, Forward } kind = Push;
    std::string text;
    std::string label;
};

Step Push(std::string text, std::string label = "Edit") { return {Step::Push, std::move(text), std::move(label)}; }
const Step kBack{Step::Back};
const Step kForward{Step::Forward};

// Each text is different, because a push equal to the current entry would be refused and the count
// would no longer match. Numbering starts at 1, leaving "start" as the state before "state 1".
std::vector<Step> Distinct(int count)
{
    std::vector<Step> steps;
    for (int i = 1; i <= count; ++i)
        steps.push_back(Push("state " + std::to_string(i), "Edit " + std::to_string(i)));
    return steps;
}

// Works on its own copy, so a long generated run can be followed by a few handwritten steps.
std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

// Just over the byte budget on its own.
const std::string kOversize(UndoHistory::kDefaultMaxBytes + 1, 'x');

struct Scenario {
    const char* name;
    bool resetFirst; // Reset("start") before the steps
    std::vector<Step> steps;
    bool lastResult; // of the last step that was a Push
    std::size_t entries;
    std::size_t cursor;
    std::string firstText; // the oldest entry kept
    std::string undoLabel;
    std::string redoLabel;
};

// GoogleTest finds this by its name and argument type. Without it, a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const Scenario& c, std::ostream* out) { *out << c.name; }

class UndoHistoryScenario : public testing::TestWithParam<Scenario> {};

TEST_P(UndoHistoryScenario, EndsInTheExpectedShape)
{
    const Scenario& s = GetParam();
    UndoHistory history;
    if (s.resetFirst)
        history.Reset("start");
    // Back and forward steps leave this untouched, so after the loop it still holds the answer to
    // the last push, even when other steps followed.
    bool result = false;
    for (const Step& step : s.steps) {
        if (step.kind == Step::Push)
            result = history.Push(step.text, step.label);
        else if (step.kind == Step::Back)
            history.StepBack();
        else
            history.StepForward();
    }
    EXPECT_EQ(result, s.lastResult);
    // Must stop the test on a mismatch, since front() below is undefined on an empty list.
    ASSERT_EQ(history.Entries().size(), s.entries);
    EXPECT_EQ(history.Cursor(), s.cursor);
    // Sixteen characters are enough for the short texts to be compared whole, while an oversize
    // text is reduced to sixteen "x".
    EXPECT_EQ(history.Entries().front().text.substr(0, 16), s.firstText);
    EXPECT_EQ(history.UndoLabel(), s.undoLabel);
    EXPECT_EQ(history.RedoLabel(), s.redoLabel);
}

// In the trim scenario, "start" and 127 pushes fill all 128 places with the cursor at 127. Back
// moves it to 126, "other" replaces "state 127", and "more" makes 129 entries, so "start" is
// dropped and the cursor ends at 127 again. Case names become test names, so they must stay unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    UndoHistory, UndoHistoryScenario,
    testing::Values(
        // The first push into an empty history is its starting state: nothing to undo.
        Scenario{"PushIntoEmptyHistoryResets", false, {Push("a", "Lost")}, false, 1, 0, "a", "", ""},
        Scenario{"PushAppendsAndMovesTheCursor", true, {Push("a", "Gain")}, true, 2, 1, "start", "Gain", ""},
        // 130 commits after the start: 131 states, the oldest three dropped.
        Scenario{"CountLimitKeeps128", true, Distinct(130), true, 128, 127, "state 3", "Edit 130", ""},
        Scenario{"OversizeTextKeepsTwo", true, {Push("a"), Push("b"), Push(kOversize, "Huge")}, true, 2, 1, "b", "Huge",
                 ""},
        Scenario{"TwoOversizeTextsStillKeepTwo", true, {Push(kOversize, "One"), Push(kOversize + "y", "Two")}, true, 2, 1,
                 std::string(16, 'x'), "Two", ""},
        Scenario{"IdenticalTextAddsNothing", true, {Push("a", "Gain"), Push("a", "Again")}, false, 2, 1, "start",
                 "Gain", ""},
        Scenario{"DuplicateAfterUndoKeepsRedo", true, {Push("a", "A"), Push("b", "B"), kBack, Push("a", "Again")},
                 false, 3, 1, "start", "A", "B"},
        Scenario{"PushAfterUndoDropsRedo", true, {Push("a", "A"), Push("b", "B"), kBack, kBack, Push("c", "C")}, true,
                 2, 1, "start", "C", ""},
        Scenario{"BackStopsAtTheOldest", true, {Push("a", "A"), kBack, kBack}, true, 2, 0, "start", "", "A"},
        Scenario{"ForwardStopsAtTheNewest", true, {Push("a", "A"), kBack, kForward, kForward}, true, 2, 1, "start", "A",
                 ""},
        Scenario{"TrimAfterUndoKeepsTheCursorOnItsEntry", true,
                 Then(Distinct(127), {kBack, Push("other", "Branch"), Push("more", "After")}), true, 128, 127,
                 "state 1", "After", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(UndoHistory, After130CommitsExactly127UndosArePossible)
{
    UndoHistory history;
    history.Reset("start");
    for (const Step& step : Distinct(130))
        history.Push(step.text, step.label);
    int undos = 0;
    while (history.CanUndo()) {
        const std::size_t before = history.Cursor();
        history.StepBack();
        // Asserts rather than expects: if a step back left the cursor in place, CanUndo would stay
        // true and the loop would never end.
        ASSERT_EQ(history.Cursor(), before - 1);
        ++undos;
    }
    EXPECT_EQ(undos, 127);
    // At the oldest entry, a further step back returns that same entry.
    EXPECT_EQ(history.StepBack().text, "state 3");
}

TEST(UndoHistory, AnEmptyHistoryStepsToAnEmptyEntry)
{
    UndoHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(history.StepBack().text.empty());
    EXPECT_TRUE(history.StepForward().label.empty());
}

} // namespace
} // namespace kestrune::desktop
