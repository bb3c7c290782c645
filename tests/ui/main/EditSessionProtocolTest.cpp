// How edits become undo steps: labels, marks, commits and the moments they are refused.
#include "SessionTestSupport.h"

#include <ostream>

namespace kestrune::desktop::test {
namespace {

// The protocol scenarios are lists of these actions, replayed one by one on an EditSession without
// a bridge. Edits and marks make a change pending, a commit turns it into an undo entry, and undo
// and redo move a cursor over the entries. After the last action the test compares the labels, the
// cursor, the pending state and the label that the last step returned. The tests further down
// drive the session directly for what a table cannot show, such as a failing restore or a load.
struct Action {
    enum Kind { Start, Edit, Mark, Begin, Commit, Undo, Redo, MarkWhileRestoring, EditWhileRestoring } kind;
    // Read by the two edit actions; marks and Begin use the label instead.
    float gain = 0.0f;
    std::string label;
};

Action Edit(float gain) { return {Action::Edit, gain}; }
Action Mark(std::string label) { return {Action::Mark, 0.0f, std::move(label)}; }
Action Begin(std::string label) { return {Action::Begin, 0.0f, std::move(label)}; }
const Action kCommit{Action::Commit};
const Action kUndo{Action::Undo};
const Action kRedo{Action::Redo};

struct Scenario {
    const char* name;
    // When false, a scenario can place Start among its actions or leave it out.
    bool started; // Start before the actions
    std::vector<Action> actions;
    // The leading empty label is the entry that Start records. A session that never started has no
    // entries at all.
    std::vector<std::string> labels; // of the undo entries, oldest first
    // Index of the entry the session stands on: 0 is the oldest, and the last index means there is
    // nothing to redo.
    std::size_t cursor;
    bool pending;
    // Can be set while nothing is pending: Begin alone leaves its label waiting for the first
    // change.
    std::string pendingLabel;
    // Stays empty when a scenario makes no step or when the step finds nothing to undo or redo.
    std::string lastStepLabel = {}; // what the last undo or redo returned
};

void PrintTo(const Scenario& c, std::ostream* out) { *out << c.name; }

class EditSessionProtocol : public testing::TestWithParam<Scenario> {};

TEST_P(EditSessionProtocol, RecordsTheExpectedSteps)
{
    const Scenario& s = GetParam();
    SessionFixture f;
    if (!s.started) {
        // A session that has not started: the fixture's own is replaced by a fresh one.
        f.session = std::make_unique<EditSession>(f.client, nullptr);
        // The client still refers to the session that was just replaced, so it has to be attached
        // again before any action runs.
        f.client.Attach(*f.session);
    }
    std::string stepLabel;
    for (const Action& a : s.actions) {
        switch (a.kind) {
        case Action::Start: f.session->Start(); break;
        case Action::Edit: f.Edit(a.gain); break;
        case Action::Mark: f.session->MarkEdited(a.label); break;
        case Action::Begin: f.session->BeginEdit(a.label); break;
        case Action::Commit: f.session->CommitPendingEdit(); break;
        case Action::Undo: stepLabel = f.session->StepUndo(false); break;
        case Action::Redo: stepLabel = f.session->StepUndo(true); break;
        case Action::MarkWhileRestoring: {
            // Restoring lasts as long as this object lives. The braces of the case end it, so the
            // next action runs outside the restore.
            const auto restoring = f.session->HoldRestoring();
            EXPECT_FALSE(f.session->MarkEdited(a.label));
            break;
        }
        case Action::EditWhileRestoring: {
            // The hold ends before the commit that follows in the scenario, so an empty history
            // there shows that the edit itself was dropped and not just the commit.
            const auto restoring = f.session->HoldRestoring();
            f.Edit(a.gain);
            break;
        }
        }
    }
    EXPECT_EQ(f.Labels(), s.labels);
    EXPECT_EQ(f.session->History().Cursor(), s.cursor);
    EXPECT_EQ(f.session->IsPending(), s.pending);
    EXPECT_EQ(f.session->PendingLabel(), s.pendingLabel);
    EXPECT_EQ(stepLabel, s.lastStepLabel);
}

using Labels = std::vector<std::string>;

// The last two scenarios differ in one edit. Both record A at 0.3 and B at 0.4 and then undo,
// which returns "B" and leaves the cursor at 1. An edit to 0.5 is a new sound, so C replaces B and
// the cursor moves to 2. An edit to 0.3 equals the entry under the cursor, so nothing is recorded,
// B remains available to redo and the cursor stays at 1.
INSTANTIATE_TEST_SUITE_P(
    EditSession, EditSessionProtocol,
    testing::Values(
        Scenario{"StartOnly", true, {}, Labels{""}, 0, false, ""},
        // Every step of a drag reaches the engine; the drag is one step when committed.
        Scenario{"DragIsOneStep", true, {Edit(0.3f), Edit(0.4f), Edit(0.5f), kCommit}, Labels{"", "Sound edit"}, 1,
                 false, ""},
        Scenario{"FirstLabelWins", true, {Mark("Filter cutoff"), Mark("Gain"), Edit(0.3f), kCommit},
                 Labels{"", "Filter cutoff"}, 1, false, ""},
        Scenario{"EditBeforeMarkKeepsSoundEdit", true, {Edit(0.3f), Mark("Gain"), kCommit}, Labels{"", "Sound edit"}, 1,
                 false, ""},
        Scenario{"BeginEditCommitsThePendingEditFirst", true,
                 {Begin("Randomize"), Edit(0.3f), Begin("Mutate"), Edit(0.4f), kCommit},
                 Labels{"", "Randomize", "Mutate"}, 2, false, ""},
        Scenario{"BeginEditAloneMarksNothing", true, {Begin("Randomize")}, Labels{""}, 0, false, "Randomize"},
        Scenario{"MarkWithoutChangeCommitsNothing", true, {Mark("Layout edit"), kCommit}, Labels{""}, 0, false, ""},
        Scenario{"IdenticalSoundAddsNoStep", true, {Edit(0.3f), kCommit, Edit(0.3f), kCommit},
                 Labels{"", "Sound edit"}, 1, false, ""},
        Scenario{"CommitWithNothingPendingDoesNothing", true, {kCommit, kCommit}, Labels{""}, 0, false, ""},
        Scenario{"MarksBeforeStartAreRefused", false, {Mark("Gain"), Edit(0.3f), Begin("Randomize"), kCommit},
                 Labels{}, 0, false, ""},
        Scenario{"StartAfterRefusedMarks", false, {Mark("Gain"), Edit(0.3f), Action{Action::Start}}, Labels{""}, 0,
                 false, ""},
        Scenario{"MarksWhileRestoringAreRefused", true,
                 {Action{Action::MarkWhileRestoring, 0.0f, "Gain"}, Action{Action::EditWhileRestoring, 0.3f}, kCommit},
                 Labels{""}, 0, false, ""},
        Scenario{"UndoReturnsTheLabelOfTheStepLeft", true, {Begin("Gain"), Edit(0.3f), kCommit, kUndo},
                 Labels{"", "Gain"}, 0, false, "", "Gain"},
        Scenario{"RedoReturnsTheLabelOfTheStepTaken", true, {Begin("Gain"), Edit(0.3f), kCommit, kUndo, kRedo},
                 Labels{"", "Gain"}, 1, false, "", "Gain"},
        Scenario{"UndoAtTheOldestReturnsNothing", true, {kUndo}, Labels{""}, 0, false, ""},
        Scenario{"RedoAtTheNewestReturnsNothing", true, {Edit(0.3f), kCommit, kRedo}, Labels{"", "Sound edit"}, 1,
                 false, ""},
        // The pending drag is committed before the undo, which then undoes it.
        Scenario{"UndoCommitsThePendingEditFirst", true, {Edit(0.3f), kUndo}, Labels{"", "Sound edit"}, 0, false, "",
                 "Sound edit"},
        Scenario{"EditAfterUndoDropsTheRedoBranch", true,
                 {Begin("A"), Edit(0.3f), kCommit, Begin("B"), Edit(0.4f), kCommit, kUndo, Begin("C"), Edit(0.5f),
                  kCommit},
                 Labels{"", "A", "C"}, 2, false, "", "B"},
        Scenario{"UndoBackToAnEqualSoundThenEditingTheSameKeepsRedo", true,
                 {Begin("A"), Edit(0.3f), kCommit, Begin("B"), Edit(0.4f), kCommit, kUndo, Edit(0.3f), kCommit},
                 Labels{"", "A", "B"}, 1, false, "", "B"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(EditSessionStart, GivesOneUnlabelledEntryAndTheInitRoot)
{
    RecordingClient client;
    // The null bridge makes this a standalone session, with no host to synchronise with.
    auto session = std::make_unique<EditSession>(client, nullptr);
    client.Attach(*session);
    session->Start();

    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(session->History().Entries().size(), 1u);
    EXPECT_EQ(session->History().Entries()[0].label, "");
    ASSERT_EQ(session->Variations().Nodes().size(), 1u);
    const VariationNode& root = session->Variations().Nodes()[0];
    EXPECT_EQ(root.id, 1u);
    EXPECT_EQ(root.label, "Init");
    EXPECT_EQ(root.lane, 0);
    EXPECT_EQ(root.parent, 0u);
    EXPECT_EQ(session->Variations().CurrentId(), 1u);
    // The client hears of the new history once, not separately for each thing Start sets up.
    EXPECT_EQ(client.Calls("UndoChanged"), 1u);
    EXPECT_TRUE(session->IsRecording());
}

// Each change reaches the engine at once; the undo step comes only with the commit.
TEST(EditSessionStandalone, EveryEditReachesTheEngineAndAsksForACommit)
{
    SessionFixture f;
    f.Edit(0.3f);
    f.Edit(0.4f);
    EXPECT_EQ(f.client.engineGains, (std::vector<float>{0.3f, 0.4f}));
    // An edit asks the client for a commit and does not make one. Nothing is recorded until
    // CommitPendingEdit runs, which is why the history still holds the single start entry here.
    EXPECT_EQ(f.client.Calls("RequestCommit"), 2u);
    EXPECT_EQ(f.session->History().Entries().size(), 1u);
    // The edits came from the editor, so no flag tells it to refresh something it already shows.
    for (const SessionChange& change : f.client.changes)
        EXPECT_FALSE(change.sound || change.identity || change.view || change.reload);
    f.session->CommitPendingEdit();
    EXPECT_EQ(f.session->History().Entries().size(), 2u);
}

TEST(EditSessionStandalone, StopEndsRecording)
{
    SessionFixture f;
    // After this, marks are refused, edits leave no entry and an undo finds nothing to step to,
    // while the history recorded so far is kept.
    f.session->Stop();
    EXPECT_FALSE(f.session->MarkEdited("Gain"));
    f.Edit(0.3f);
    f.session->CommitPendingEdit();
    EXPECT_EQ(f.session->History().Entries().size(), 1u);
    EXPECT_EQ(f.session->StepUndo(false), "");
}

// A whole undo state (the current variation's and the editor's session texts) is over a megabyte,
// so with real sounds the byte budget, not the count, bounds the history.
TEST(EditSessionUndo, ALongSessionStaysWithinTheByteBudgetAndEveryKeptStepUndoes)
{
    SessionFixture f;
    // With the start entry this would make 131 entries, more than the 128 that the check below
    // stays under, so old entries must have been dropped.
    constexpr int kCommits = 130;
    // Every commit needs its own gain, from 0.105 for the first to 0.75 for the last, because an
    // unchanged sound adds no step.
    const auto gainOf = [](int commit) { return 0.1f + 0.005f * static_cast<float>(commit); };
    for (int i = 1; i <= kCommits; ++i) {
        f.Edit(gainOf(i));
        f.session->CommitPendingEdit();
    }
    // The reference stays useful during the undos below, since undoing moves the cursor and keeps
    // the entries.
    const auto& entries = f.session->History().Entries();
    std::size_t bytes = 0;
    for (const HistoryEntry& entry : entries)
        bytes += entry.text.size();
    EXPECT_LE(bytes, UndoHistory::kDefaultMaxBytes);
    // At least two entries are needed for one undo; without this the loop could pass by undoing
    // nothing.
    ASSERT_GE(entries.size(), 2u);
    ASSERT_LT(entries.size(), 128u);

    int undos = 0;
    // Ends at the oldest entry, where StepUndo returns an empty label. Every later entry carries a
    // label, so the loop cannot stop early.
    while (!f.session->StepUndo(false).empty())
        ++undos;
    EXPECT_EQ(undos, static_cast<int>(entries.size()) - 1);
    // The newest of n entries is commit 130, so the oldest one is commit 131 - n. With 100 entries
    // left, for example, the undos would end at commit 31 and a gain of 0.255.
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, gainOf(kCommits + 1 - static_cast<int>(entries.size())));
}

// Undo restores the sound and the variation that was current.
TEST(EditSessionUndo, RestoresTheSoundAndTheCurrentVariation)
{
    SessionFixture f;
    f.Command("Randomize", 0.3f);
    f.Command("Randomize", 0.4f);
    // The root is 1 and the two commands added 2 and 3.
    ASSERT_EQ(f.session->Variations().CurrentId(), 3u);
    EXPECT_EQ(f.session->StepUndo(false), "Randomize");
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, 0.3f);
    EXPECT_EQ(f.session->Variations().CurrentId(), 2u);
    // Undo changes which variation is current but removes none, so redo can return to node 3.
    EXPECT_EQ(f.session->Variations().Nodes().size(), 3u);
    EXPECT_FALSE(f.session->IsPending()); // the restore's own push is no edit
    EXPECT_EQ(f.session->StepUndo(true), "Randomize");
    EXPECT_EQ(f.session->Variations().CurrentId(), 3u);
}

// A restore that throws must leave the session as if the step had not been tried, apart from the
// pending label, which is cleared.
TEST(EditSessionUndo, AFailingRestoreLeavesTheCursorAndRethrows)
{
    SessionFixture f;
    f.Command("Gain", 0.3f);
    // Put there to show that a failed step does not leave an old label behind for the next edit to
    // pick up.
    f.session->SetPendingLabel("Stale");
    f.client.failRestore = true;
    // Cleared so that the count below covers the failing undo alone.
    f.client.log.clear();
    EXPECT_THROW(f.session->StepUndo(false), std::runtime_error);
    EXPECT_EQ(f.session->History().Cursor(), 1u);
    EXPECT_EQ(f.session->PendingLabel(), "");
    // If the restoring state outlived the exception, the session would refuse all later marks and
    // edits.
    EXPECT_FALSE(f.session->IsRestoring());
    EXPECT_EQ(f.client.Calls("UndoChanged"), 1u);

    f.client.failRestore = false;
    // The cursor did not move, so the same step can be tried again and returns the same label.
    EXPECT_EQ(f.session->StepUndo(false), "Gain");
}

// A step back across a load restores the earlier sound and restarts the tree from it.
TEST(EditSessionUndo, AStepAcrossALoadRestartsTheTree)
{
    SessionFixture f;
    // Set before the first command, so that the recorded sound carries the name the restarted tree
    // later shows as its root label.
    f.client.window->name = "FIRST";
    f.Command("Randomize", 0.3f);
    ASSERT_EQ(f.session->Variations().Nodes().size(), 2u);

    // A load, as the main window makes it.
    f.session->BeginEdit("Load patch");
    f.session->BumpChangeCount();
    f.client.window->name = "LOADED";
    f.client.window->patch.gain = 0.6f;
    f.session->LoadSound(f.client.window->patch);
    ASSERT_TRUE(f.session->SubmitSoundState(f.client.CaptureSessionState(), false));
    // Runs before the commit, so the recorded step already holds the tree that starts at the
    // loaded sound.
    f.session->RestartHistoryAfterLoad();
    f.session->CommitPendingEdit();
    ASSERT_EQ(f.session->Variations().Nodes().size(), 1u);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "LOADED");
    EXPECT_EQ(f.session->DesignEpoch(), 1u);
    // Kept to show that the tree restarted by the undo gets a fresh root with a higher id, even
    // though it shows an earlier sound.
    const std::uint64_t loadedRoot = f.session->Variations().CurrentId();

    EXPECT_EQ(f.session->StepUndo(false), "Load patch");
    EXPECT_EQ(f.client.window->name, "FIRST");
    // The epoch goes back with the step: 1 after the load, 0 after the undo and 1 again after the
    // redo. It tells which load a step belongs to and is not a count that only rises.
    EXPECT_EQ(f.session->DesignEpoch(), 0u);
    ASSERT_EQ(f.session->Variations().Nodes().size(), 1u);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "FIRST");
    EXPECT_GT(f.session->Variations().CurrentId(), loadedRoot); // ids are never reused

    // Redo crosses back: the tree restarts from the loaded sound once more.
    EXPECT_EQ(f.session->StepUndo(true), "Load patch");
    EXPECT_EQ(f.session->DesignEpoch(), 1u);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "LOADED");
}

} // namespace
} // namespace kestrune::desktop::test
