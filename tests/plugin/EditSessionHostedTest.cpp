// The main window's edit session on a real plug-in instance: what the host sees of each edit, and
// what the session makes of the host's own changes.
#include "ProcessorTestSupport.h"

#include "plugin/state/HostParameterValues.h"
#include "tests/ui/main/SessionTestSupport.h"

namespace kestrune::plugin::test {
namespace {

constexpr int kGain = 0; // control_0, OUTPUT / GAIN

class HostedSession : public ProcessorFixture {
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        session = std::make_unique<desktop::EditSession>(client, processor.get());
        client.Attach(*session);
        session->EnableHostSync();
        session->PullFromHost(); // as the editor opens
        session->Start();
        host.events.clear();
    }
    void TearDown() override
    {
        session.reset();
        ProcessorFixture::TearDown();
    }

    bool Edit(float gain)
    {
        client.window->patch.gain = gain;
        return session->SubmitSoundState(client.CaptureSessionState(), true);
    }
    std::size_t Steps() const { return session->History().Entries().size(); }

    desktop::test::RecordingClient client;
    std::unique_ptr<desktop::EditSession> session;
};

TEST_F(HostedSession, AnEditReachesTheHostAsOneParameterChangeAndOneUndoStep)
{
    session->BeginEdit("Gain");
    ASSERT_TRUE(Edit(0.5f));
    session->CommitPendingEdit();

    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, 0.5f));
    EXPECT_EQ(host.Count(HostNotification::Value), 1u);
    EXPECT_EQ(session->LastSynced().revision, processor->GetSnapshot().revision);
    EXPECT_EQ(session->LastSynced().hostChangeCount, processor->GetHostChangeCount());
    ASSERT_EQ(Steps(), 2u);
    EXPECT_EQ(session->History().Entries()[1].label, "Gain");
}

// The host automates the gain: the editor follows, nothing is recorded.
TEST_F(HostedSession, HostAutomationIsFollowedWithoutAnUndoStep)
{
    Parameter(kGain).setValueNotifyingHost(0.75f);
    ASSERT_NE(session->LastSynced().hostChangeCount, processor->GetHostChangeCount());
    session->PullFromHost(); // what the main timer does when the change count moved

    EXPECT_FLOAT_EQ(client.window->patch.gain, NormalizedToHostValue(kGain, 0.75f));
    EXPECT_FALSE(session->IsPending());
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(session->DesignEpoch(), 0u);
}

// The host restores a project while the editor is open: the next edit is refused, the project's
// sound stands and both histories start from it.
TEST_F(HostedSession, AProjectRestoredByTheHostReplacesTheSession)
{
    session->BeginEdit("Gain");
    ASSERT_TRUE(Edit(0.5f));
    session->CommitPendingEdit();

    auto project = std::make_unique<HostState>();
    project->name = "PROJECT";
    project->patch.gain = 0.125f;
    Restore(WriteHostState(*project));

    EXPECT_FALSE(Edit(0.6f));
    EXPECT_EQ(session->Current().name, "PROJECT");
    EXPECT_FLOAT_EQ(client.window->patch.gain, 0.125f);
    EXPECT_EQ(Steps(), 1u);
    ASSERT_EQ(session->Variations().Nodes().size(), 1u);
    EXPECT_EQ(session->Variations().Nodes()[0].label, "PROJECT");
    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, 0.125f)); // the refused edit told the host nothing

    ASSERT_TRUE(Edit(0.6f)); // against the adopted revision
}

TEST_F(HostedSession, UndoSendsTheEarlierSoundToTheHost)
{
    const float startGain = client.window->patch.gain; // the instance's first sound
    session->BeginEdit("Gain");
    ASSERT_TRUE(Edit(0.5f));
    session->CommitPendingEdit();
    EXPECT_EQ(session->StepUndo(false), "Gain");
    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, startGain));
    EXPECT_EQ(session->StepUndo(true), "Gain");
    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, 0.5f));
}

} // namespace
} // namespace kestrune::plugin::test
