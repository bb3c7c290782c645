// The tree of variations: where new nodes go, what a duplicate does, and what trimming keeps.
#include "ui/main/DesignHistory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sstream>
#include <string>
#include <vector>

namespace kestrune::desktop {
namespace {

// Scenarios are written as lists of these operations and replayed on a DesignHistory. Apply turns
// each one into a single call, and Describe flattens the resulting nodes into a string that is
// compared with the expected one. Ids are handed out from 1 in the order nodes are added, so a
// scenario can name a node before it exists. A parent of 0 marks a root.
struct Op {
    enum Kind { Reset, Randomize, Mutate, Update, Select, Label, Notes } kind;
    std::string text; // the session text, or the name or notes
    // Used by Select, Label and Notes; the other operations act on the current node or add one and
    // leave it 0.
    std::uint64_t id = 0;
};

// These helpers share their names with the enumerators without a clash, because the enumerators
// are scoped to Op.
Op Reset(std::string text) { return {Op::Reset, std::move(text)}; }
Op Randomize(std::string text) { return {Op::Randomize, std::move(text)}; }
Op Mutate(std::string text) { return {Op::Mutate, std::move(text)}; }
Op Update(std::string text) { return {Op::Update, std::move(text)}; }
Op Select(std::uint64_t id) { return {Op::Select, {}, id}; }
Op Label(std::uint64_t id, std::string text) { return {Op::Label, std::move(text), id}; }
Op Notes(std::uint64_t id, std::string text) { return {Op::Notes, std::move(text), id}; }

// Appends mutations whose texts all differ, since a mutation that repeats a text can be dropped as
// a duplicate. After a Reset and a Randomize, 127 of them bring the count to 129 nodes, one over
// the limit of 128.
std::vector<Op> Mutations(std::vector<Op> ops, int count)
{
    for (int i = 0; i < count; ++i)
        ops.push_back(Mutate("mutation " + std::to_string(i)));
    return ops;
}

struct Scenario {
    const char* name;
    std::vector<Op> ops;
    // The answer of the last operation only; results of earlier ones are not checked.
    bool lastResult;
    // Each node as "id/parent/lane/label", in list order; with many nodes only the first two.
    std::string firstNodes;
    std::size_t nodeCount;
    std::uint64_t currentId;
    // The budget is measured on the session texts. With a limit of 11, texts of 10, 1 and 1 bytes
    // make 12 and one node has to go; the remaining 10 + 1 = 11 just fits.
    std::size_t maxBytes = DesignHistory::kDefaultMaxBytes;
};

// GoogleTest finds this by its name and prints the scenario's name instead of its raw bytes.
void PrintTo(const Scenario& c, std::ostream* out) { *out << c.name; }

// Writes up to count nodes, separated by spaces. A root followed by one mutation reads "1/0/0/Init
// 2/1/0/Mutate".
std::string Describe(const DesignHistory& history, std::size_t count)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < history.Nodes().size() && i < count; ++i) {
        const VariationNode& n = history.Nodes()[i];
        out << (i > 0 ? " " : "") << n.id << '/' << n.parent << '/' << n.lane << '/' << n.label;
    }
    return out.str();
}

// The text serves as the session text and also as the preview's summary, except for Select, Label
// and Notes, which pass no preview on.
bool Apply(DesignHistory& history, const Op& op)
{
    VariationPreview preview;
    preview.summary = op.text;
    switch (op.kind) {
    // Reset gives no answer of its own, so it counts as a success.
    case Op::Reset: history.Reset(op.text, preview); return true;
    // With true as the last argument the node opens a new lane and a duplicate text is still
    // added. With false it continues the current lane where it can, and a duplicate is refused.
    case Op::Randomize: return history.AddVariation(op.text, "Randomize", preview, true);
    case Op::Mutate: return history.AddVariation(op.text, "Mutate", preview, false);
    case Op::Update: return history.UpdateCurrent(op.text, preview);
    case Op::Select: return history.Select(op.id);
    case Op::Label: return history.SetLabel(op.id, op.text);
    case Op::Notes: return history.SetNotes(op.id, op.text);
    }
    // Reached only for a value outside the enumeration.
    return false;
}

class DesignHistoryScenario : public testing::TestWithParam<Scenario> {};

TEST_P(DesignHistoryScenario, GrowsTheExpectedTree)
{
    const Scenario& s = GetParam();
    DesignHistory history(DesignHistory::kDefaultMaxNodes, s.maxBytes);
    bool result = false;
    for (const Op& op : s.ops)
        result = Apply(history, op);
    EXPECT_EQ(result, s.lastResult);
    EXPECT_EQ(history.Nodes().size(), s.nodeCount);
    // Up to four nodes are compared in full. Larger trees are checked by their first two nodes,
    // where the dropped root and the renumbered lanes show.
    EXPECT_EQ(Describe(history, s.nodeCount <= 4 ? s.nodeCount : 2), s.firstNodes);
    EXPECT_EQ(history.CurrentId(), s.currentId);
    ASSERT_NE(history.Current(), nullptr);
}

// In the byte budget scenario the limit is 5. Texts of 4 and 4 bytes make 8, so node 1 goes; the
// next text has 8 bytes alone, so node 2 goes too and node 3 stays because it is current.
INSTANTIATE_TEST_SUITE_P(
    DesignHistory, DesignHistoryScenario,
    testing::Values(
        Scenario{"ResetMakesOneRoot", {Reset("s")}, true, "1/0/0/Init", 1, 1},
        Scenario{"RandomizeOpensANewLaneEachTime",
                 {Reset("s"), Randomize("r1"), Randomize("r2"), Randomize("r3")},
                 true,
                 "1/0/0/Init 2/1/1/Randomize 3/2/2/Randomize 4/3/3/Randomize",
                 4,
                 4},
        Scenario{"MutateContinuesItsLane", {Reset("s"), Mutate("m1"), Mutate("m2")}, true,
                 "1/0/0/Init 2/1/0/Mutate 3/2/0/Mutate", 3, 3},
        Scenario{"MutateFromANodeWithAChildBranches", {Reset("s"), Mutate("m1"), Select(1), Mutate("m2")}, true,
                 "1/0/0/Init 2/1/0/Mutate 3/1/1/Mutate", 3, 3},
        Scenario{"MutateDuplicateIsDropped", {Reset("s"), Mutate("m1"), Mutate("m1")}, false,
                 "1/0/0/Init 2/1/0/Mutate", 2, 2},
        Scenario{"RandomizeDuplicateStillAdds", {Reset("s"), Randomize("s")}, true, "1/0/0/Init 2/1/1/Randomize", 2,
                 2},
        Scenario{"ResetNeverReusesIds", {Reset("s"), Mutate("m1"), Reset("t"), Mutate("m2")}, true,
                 "3/0/0/Init 4/3/0/Mutate", 2, 4},
        Scenario{"UpdateRewritesTheCurrentNodeInPlace", {Reset("s"), Mutate("m1"), Select(1), Update("edited")}, true,
                 "1/0/0/Init 2/1/0/Mutate", 2, 1},
        Scenario{"UpdateWithTheSameTextChangesNothing", {Reset("s"), Update("s")}, false, "1/0/0/Init", 1, 1},
        Scenario{"SelectingAnUnknownIdKeepsTheCurrent", {Reset("s"), Mutate("m1"), Select(9)}, false,
                 "1/0/0/Init 2/1/0/Mutate", 2, 2},
        Scenario{"AnEmptyNameIsRefused", {Reset("s"), Label(1, "")}, false, "1/0/0/Init", 1, 1},
        Scenario{"ANameReplacesTheLabel", {Reset("s"), Label(1, "Warm pad")}, true, "1/0/0/Warm pad", 1, 1},
        Scenario{"EmptyNotesAreAccepted", {Reset("s"), Notes(1, "keep"), Notes(1, "")}, true, "1/0/0/Init", 1, 1},
        // The 129th node drops the root: its child becomes a root and the lanes close up.
        Scenario{"The129thNodeDropsTheOldest", Mutations({Reset("s"), Randomize("r")}, 127), true,
                 "2/0/0/Randomize 3/2/0/Mutate", 128, 129},
        // A dropped node in the middle of a chain hands its child to its own parent.
        Scenario{"ADroppedNodesChildMovesUpToItsParent",
                 {Reset("a"), Mutate("b"), Mutate("c"), Select(1), Update("0123456789")}, true,
                 "1/0/0/Init 3/1/0/Mutate", 2, 1, 11},
        // Over the byte budget the current node alone survives, however large.
        Scenario{"ByteBudgetKeepsTheCurrentNode", {Reset("aaaa"), Mutate("bbbb"), Mutate("cccccccc")}, true,
                 "3/0/0/Mutate", 1, 3, 5}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DesignHistory, UpdateKeepsTheShapeAndTakesTheNewTextAndPreview)
{
    DesignHistory history;
    VariationPreview preview;
    history.Reset("s", preview);
    history.AddVariation("m1", "Mutate", preview, false);
    // Changed after both nodes were added, so "FM" can reach node 1 only through UpdateCurrent.
    preview.summary = "FM";
    // Node 1 already has a child here, so the update must rewrite it without branching or cutting
    // the child off.
    ASSERT_TRUE(history.Select(1));
    ASSERT_TRUE(history.UpdateCurrent("edited", preview));
    EXPECT_EQ(history.Find(1)->sessionText, "edited");
    EXPECT_EQ(history.Find(1)->preview.summary, "FM");
    EXPECT_EQ(history.Find(2)->parent, 1u);
}

TEST(DesignHistory, NotesAreKeptPerNode)
{
    DesignHistory history;
    history.Reset("s", {});
    ASSERT_TRUE(history.SetNotes(1, "bright"));
    EXPECT_EQ(history.Find(1)->notes, "bright");
    // Only node 1 exists, so notes for id 2 are refused.
    EXPECT_FALSE(history.SetNotes(2, "none"));
}

} // namespace
} // namespace kestrune::desktop
