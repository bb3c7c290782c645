// The session in the plug-in: edits go through the bridge and its answer is what the editor shows.
#include "SessionTestSupport.h"

namespace kestrune::desktop::test {
namespace {

struct BridgeSession : SessionFixture {
    BridgeSession() : SessionFixture(true) {}

    // The host loads a project state of its own.
    void HostLoads(const std::string& name, float gain)
    {
        auto state = std::make_unique<HostState>();
        state->name = name;
        state->patch.gain = gain;
        state->patchA = state->patch;
        state->patchB = state->patch;
        bridge->HostLoad(*state);
    }
};

TEST(EditSessionBridge, AnAcceptedEditIsAdoptedAndRecorded)
{
    BridgeSession f;
    const std::uint64_t revision = f.bridge->host->revision;
    f.session->BeginEdit("Gain");
    EXPECT_TRUE(f.Edit(0.3f));

    EXPECT_EQ(f.bridge->host->revision, revision + 1);
    EXPECT_EQ(f.session->LastSynced().revision, revision + 1);
    EXPECT_FLOAT_EQ(f.bridge->host->state.patch.gain, 0.3f);
    EXPECT_TRUE(f.client.engineGains.empty()); // the plug-in's engine hears it through the bridge
    ASSERT_FALSE(f.client.changes.empty());
    const SessionChange change = f.client.changes.back();
    EXPECT_TRUE(change.sound && change.identity);
    EXPECT_FALSE(change.reload);

    f.session->CommitPendingEdit();
    EXPECT_EQ(f.Labels(), (std::vector<std::string>{"", "Gain"}));
    EXPECT_EQ(f.session->DesignEpoch(), 0u);
}

// The host moved on (loaded a state) since the last sync: its state wins and both histories restart.
TEST(EditSessionBridge, ARefusedEditGivesWayToTheHostState)
{
    BridgeSession f;
    f.Command("Randomize", 0.3f);
    f.session->BeginEdit("Gain");
    f.HostLoads("HOST SOUND", 0.7f);

    EXPECT_FALSE(f.Edit(0.4f));
    EXPECT_EQ(f.session->Current().name, "HOST SOUND");
    EXPECT_FLOAT_EQ(f.session->Current().patch.gain, 0.7f);
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, 0.7f);
    EXPECT_EQ(f.session->LastSynced().revision, f.bridge->host->revision);
    EXPECT_EQ(f.session->DesignEpoch(), 1u);
    ASSERT_EQ(f.session->History().Entries().size(), 1u);
    ASSERT_EQ(f.session->Variations().Nodes().size(), 1u);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "HOST SOUND");
    EXPECT_FALSE(f.session->IsPending());
    EXPECT_EQ(f.session->PendingLabel(), "");
    EXPECT_TRUE(f.client.changes.back().reload);

    // The next edit is accepted against the adopted revision.
    EXPECT_TRUE(f.Edit(0.5f));
}

// Accepted, but the host restored a state of its own before the answer was read: the host's wins.
TEST(EditSessionBridge, AnEditOvertakenByAHostRestoreCountsAsRefused)
{
    BridgeSession f;
    auto project = std::make_unique<HostState>();
    project->name = "PROJECT";
    f.bridge->restoreAfterEdit = *project;
    EXPECT_FALSE(f.Edit(0.4f));
    EXPECT_EQ(f.session->Current().name, "PROJECT");
    EXPECT_EQ(f.session->DesignEpoch(), 1u);
    EXPECT_EQ(f.session->History().Entries().size(), 1u);
    EXPECT_FALSE(f.session->IsPending());
}

// A state the host brings whose sound is not the blend of its pair: edits then leave A and B alone.
TEST(EditSessionBridge, AHostStateDetachedFromItsPairIsAPreview)
{
    for (const bool detached : {false, true}) {
        BridgeSession f;
        auto state = std::make_unique<HostState>();
        state->patch.gain = detached ? 0.6f : kStartGain;
        f.bridge->HostLoad(*state);
        f.session->PullFromHost();
        EXPECT_EQ(f.session->IsMorphPreview(), detached);
        ASSERT_TRUE(f.Edit(0.5f));
        EXPECT_FLOAT_EQ(f.session->Current().patchA.gain, detached ? kStartGain : 0.5f);
    }
}

// Host automation moves the sound, not the history.
TEST(EditSessionBridge, AutomationChangesTheSoundAndRecordsNothing)
{
    BridgeSession f;
    const std::string entry = f.session->History().Entries()[0].text;
    const std::uint64_t revision = f.session->LastSynced().revision;
    f.bridge->Automate(0.8f);
    f.session->PullFromHost();

    EXPECT_FLOAT_EQ(f.client.window->patch.gain, 0.8f);
    EXPECT_EQ(f.session->LastSynced().revision, revision);
    EXPECT_FALSE(f.session->IsPending());
    EXPECT_EQ(f.client.Calls("RequestCommit"), 0u);
    ASSERT_EQ(f.session->History().Entries().size(), 1u);
    EXPECT_EQ(f.session->History().Entries()[0].text, entry);
    EXPECT_FLOAT_EQ(f.session->Current().patchA.gain, kStartGain); // the end points stay
    const SessionChange change = f.client.changes.back();
    EXPECT_TRUE(change.sound);
    EXPECT_FALSE(change.identity || change.reload);
}

// An edit the bridge accepted comes back with the host's own parameter value.
TEST(EditSessionBridge, TheBridgeAnswerIsWhatTheSessionKeeps)
{
    BridgeSession f;
    f.bridge->gainStep = 0.01f;
    EXPECT_TRUE(f.Edit(0.303f));
    EXPECT_FLOAT_EQ(f.session->Current().patch.gain, 0.3f);
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, 0.3f);
}

TEST(EditSessionBridge, WithoutHostSyncEditsStayInTheEditor)
{
    RecordingClient client;
    FakeBridge bridge;
    auto session = std::make_unique<EditSession>(client, &bridge);
    client.Attach(*session);
    session->Start();
    client.window->patch.gain = 0.3f;
    EXPECT_TRUE(session->SubmitSoundState(client.CaptureSessionState(), true));
    EXPECT_TRUE(session->PublishToHost(client.CaptureSessionState()));
    session->PullFromHost();
    EXPECT_EQ(bridge.editCalls, 0);
    EXPECT_EQ(bridge.snapshotCalls, 0);
    EXPECT_TRUE(client.engineGains.empty());
    EXPECT_TRUE(session->IsPending());
}

// A panel that answers a state from the host with an edit of its own (an octave change, say)
// records nothing and sends nothing back.
TEST(EditSessionBridge, EditsWhileApplyingAHostStateAreDropped)
{
    BridgeSession f;
    bool submitted = true, marked = true;
    f.client.onApply = [&] {
        marked = f.session->MarkEdited("Keyboard octave");
        submitted = f.session->SubmitSoundState(f.client.CaptureSessionState(), true);
    };
    f.bridge->Automate(0.8f);
    const int edits = f.bridge->editCalls;
    f.session->PullFromHost();
    EXPECT_FALSE(marked);
    EXPECT_FALSE(submitted);
    EXPECT_EQ(f.bridge->editCalls, edits);
    EXPECT_FALSE(f.session->IsPending());
}

// An undo first catches up with the host; a host that replaced its state leaves nothing to undo.
TEST(EditSessionBridgeUndo, AnUndoAfterAHostLoadFindsNothingToUndo)
{
    BridgeSession f;
    f.Command("Gain", 0.3f);
    f.HostLoads("HOST SOUND", 0.7f);
    EXPECT_EQ(f.session->StepUndo(false), "");
    EXPECT_EQ(f.session->Current().name, "HOST SOUND");
    EXPECT_EQ(f.session->History().Entries().size(), 1u);
}

TEST(EditSessionBridgeUndo, AnUndoAfterAutomationPullsTheHostFirstAndStillUndoes)
{
    BridgeSession f;
    f.Command("Gain", 0.3f);
    f.bridge->Automate(0.9f);
    EXPECT_EQ(f.session->StepUndo(false), "Gain");
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, kStartGain);
    EXPECT_FLOAT_EQ(f.bridge->host->state.patch.gain, kStartGain); // the restored sound reached the host
    EXPECT_FLOAT_EQ(f.bridge->previousGain, 0.9f); // diffed against what the host holds now
    EXPECT_EQ(f.session->History().Cursor(), 0u);
}

// The host restores a project state while the undone sound is being applied: the restored state
// is refused, the host's is shown, and the history restarts from it.
TEST(EditSessionBridgeUndo, AnEpochChangeDuringTheRestoreResetsTheHistory)
{
    BridgeSession f;
    f.Command("Gain", 0.3f);
    f.Command("Gain", 0.4f);
    auto project = std::make_unique<HostState>();
    project->name = "PROJECT";
    project->patch.gain = 0.6f;
    f.bridge->restoreDuringEdit = *project;

    EXPECT_EQ(f.session->StepUndo(false), "");
    EXPECT_EQ(f.session->Current().name, "PROJECT");
    EXPECT_FLOAT_EQ(f.client.window->patch.gain, 0.6f);
    ASSERT_EQ(f.session->History().Entries().size(), 1u);
    EXPECT_EQ(f.session->History().Cursor(), 0u);
    EXPECT_EQ(f.session->Variations().Nodes().size(), 1u);
    EXPECT_EQ(f.session->Variations().Nodes()[0].label, "PROJECT");
    EXPECT_FALSE(f.session->IsRestoring());
    EXPECT_FALSE(f.session->IsPending());
}

} // namespace
} // namespace kestrune::desktop::test
