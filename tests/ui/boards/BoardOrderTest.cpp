/*
 * Checks how a board sorts its controls into modules and in which order the modules stand. A
 * control's path, "SECTION / Group", depends on the context: the patch decides where a macro goes,
 * and flags decide where FM amounts go or whether there are modules at all. Sorting compares
 * section rank, then group rank, and leaves equal controls in the order given. The same ranks
 * order the path lists, unless the user arranged the modules or a dropped order is passed in.
 */
#include "ui/boards/BoardOrder.h"

#include "model/Patch.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;
using kestrune::dsp::ControlId;
using kestrune::dsp::Patch;

namespace {

using Ids = std::vector<ControlId>;

juce::StringArray Strings(std::initializer_list<const char*> texts)
{
    juce::StringArray result;
    for (const char* text : texts)
        result.add(text);
    return result;
}

// Macro 2 (178) moves the subtractive amp envelope and filter; macro 3 (179) spans two sections.
Patch PatchWithMacroTargets()
{
    // Macro control 177 + n reads macro[n]. Controls 85 and 89 are both SUBTRACTIVE, so 178 joins
    // that section; 85 and 18 lie in SUBTRACTIVE and FM, so 179 goes to WHOLE SOUND. macro[0] gets
    // no targets here and 177 lands in WHOLE SOUND too.
    Patch patch;
    patch.macro[1].target[0].control = 85;
    patch.macro[1].target[1].control = 89;
    patch.macro[2].target[0].control = 85;
    patch.macro[2].target[1].control = 18;
    return patch;
}

} // namespace

TEST(BoardOrder, ModulePathOfAControlDependsOnTheBoard)
{
    const Patch patch = PatchWithMacroTargets();
    const BoardModuleContext board{patch};
    const BoardModuleContext allAmounts{patch, false, false, true};
    const BoardModuleContext rackWithAllAmounts{patch, false, true, true};
    const BoardModuleContext box{patch, true, false, true};
    // Holds a reference, so the contexts must be named objects that outlive the loop.
    struct Case { const BoardModuleContext& board; int id; const char* path; };
    // Amounts 46 to 57 come three to a target operator: 48 is (48 - 46) / 3 = 0, operator 1, and
    // 57 is 11 / 3 = 3, operator 4. Control 45 is no amount but operator 4's own last control. The
    // rack flag sends amounts to the routing module and leaves 18 where it was.
    for (const Case& c : {Case{board, 85, "SUBTRACTIVE / Amp envelope"}, {board, 46, "FM / Modulation into operator 1"},
                          {allAmounts, 46, "FM / Operator 1"}, {allAmounts, 48, "FM / Operator 1"},
                          {allAmounts, 49, "FM / Operator 2"}, {allAmounts, 57, "FM / Operator 4"},
                          {allAmounts, 45, "FM / Operator 4"}, {rackWithAllAmounts, 52, "FM / Operator routing"},
                          {rackWithAllAmounts, 18, "FM / Operator 1"}, {board, 178, "SUBTRACTIVE / Macros"},
                          {board, 179, "WHOLE SOUND / Macros"}, {board, 177, "WHOLE SOUND / Macros"},
                          {box, 85, ""}, {box, 178, ""}})
        EXPECT_EQ(ModulePathOnBoard(c.board, static_cast<ControlId>(c.id)), juce::String(c.path)) << c.id;
}

TEST(BoardOrder, SortsBySectionThenGroupKeepingTies)
{
    const Patch patch = PatchWithMacroTargets();
    const BoardModuleContext board{patch};
    // LFO 1 (MODULATION), Amp envelope, Waveform mix, Oscillator 1 (SUBTRACTIVE), Delay, Reverb,
    // Chorus (FX), Operator 1 (FM), macro 2 (SUBTRACTIVE / Macros), pitch drift (VOICE).
    Ids ids = {154, 85, 2, 7, 146, 149, 143, 18, 178, 8};
    SortInBoardOrder(board, ids);
    // Delay and Reverb share a group rank, so 146 precedes 149 only because it did in the input.
    EXPECT_EQ(ids, (Ids{178, 7, 2, 85, 18, 8, 143, 146, 149, 154}));

    Ids ties = {149, 146, 155, 154}; // Reverb and Delay, then the two LFO 1 controls: equal keys
    SortInBoardOrder(board, ties);
    EXPECT_EQ(ties, (Ids{149, 146, 155, 154}));

    EXPECT_TRUE(ComesBeforeOnBoard(board, 7, 2));
    EXPECT_FALSE(ComesBeforeOnBoard(board, 2, 7));
    // Equal keys must compare false both ways; a standard sort given an ordering that breaks this
    // has undefined behaviour.
    EXPECT_FALSE(ComesBeforeOnBoard(board, 146, 149));
    EXPECT_FALSE(ComesBeforeOnBoard(board, 149, 146));
}

TEST(BoardOrder, TwelfthFmAmountJoinsTheOperators)
{
    const Patch patch;
    Ids ids = {49, 18, 25, 46};
    SortInBoardOrder({patch}, ids);
    EXPECT_EQ(ids, (Ids{18, 25, 46, 49})); // operators rank before the modulation modules
    ids = {49, 18, 25, 46};
    SortInBoardOrder({patch, false, false, true}, ids);
    // 46 now ties with 18, and 49 with 25. Ties keep input order, which is why 49 stands before
    // its operator's own control 25.
    EXPECT_EQ(ids, (Ids{18, 46, 49, 25})); // each amount sits in its target operator's module
}

TEST(BoardOrder, ModulePathsCollectMacrosFirstThenSortUnlessArranged)
{
    const Patch patch = PatchWithMacroTargets();
    const BoardModuleContext board{patch};
    // Seven tiles give six paths, since 85 and 86 share the amp envelope. 178 comes fifth, yet its
    // module leads SUBTRACTIVE even in the arranged list.
    const Ids tiles = {146, 85, 86, 7, 178, 179, 2};
    EXPECT_EQ(BoardModulePaths(board, tiles, false),
              Strings({"SUBTRACTIVE / Macros", "SUBTRACTIVE / Oscillator 1", "SUBTRACTIVE / Waveform mix",
                       "SUBTRACTIVE / Amp envelope", "WHOLE SOUND / Macros", "FX / Delay"}));
    // Arranged by the user: sections still sort, the modules inside one keep the order met.
    EXPECT_EQ(BoardModulePaths(board, tiles, true),
              Strings({"SUBTRACTIVE / Macros", "SUBTRACTIVE / Amp envelope", "SUBTRACTIVE / Oscillator 1",
                       "SUBTRACTIVE / Waveform mix", "WHOLE SOUND / Macros", "FX / Delay"}));
    EXPECT_EQ(BoardSectionOrder(BoardModulePaths(board, tiles, false)), Strings({"SUBTRACTIVE", "WHOLE SOUND", "FX"}));

    const BoardModuleContext box{patch, true};
    // In a box each tile has the empty path, which collapses to one empty entry; only an empty
    // tile list gives an empty list.
    EXPECT_EQ(BoardModulePaths(box, tiles, false), Strings({""}));
    EXPECT_TRUE(BoardModulePaths(board, {}, false).isEmpty());
}

TEST(BoardOrder, DroppedModuleOrderMovesTilesMissingPathsLast)
{
    const Patch patch;
    Ids ids = {7, 85, 18, 154, 86, 19};
    // The given paths override section rank, so FM goes ahead of SUBTRACTIVE. Controls 7 and 154
    // match neither path and follow in their input order.
    SortByModulePathOrder({patch}, ids, Strings({"FM / Operator 1", "SUBTRACTIVE / Amp envelope"}));
    EXPECT_EQ(ids, (Ids{18, 19, 85, 86, 7, 154}));
}
