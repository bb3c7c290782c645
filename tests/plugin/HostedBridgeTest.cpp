// The bridge the main window edits an instance through, and the state a host saves and restores,
// observed as the host observes them: parameter values, change gestures and display updates.
#include "ProcessorTestSupport.h"

#include "plugin/state/HostParameterValues.h"

#include <limits>

namespace kestrune::plugin::test {
namespace {

using Kind = HostNotification::Kind;
constexpr int kGain = 0;     // control_0, OUTPUT / GAIN
constexpr int kCutoff = 9;   // control_9, FILTER / CUTOFF
// An int, because the host callback passes the parameter index as an int and the two are compared.
constexpr int kLatch = static_cast<int>(kLatchParameter);

// Two states with the same text (compared whole, never printed: a text holds three sounds).
bool SameState(const HostState& a, const HostState& b) { return WriteHostState(a) == WriteHostState(b); }

// The same name, tags, morph position and window settings.
bool SameSettings(const HostState& a, const HostState& b)
{
    // The sound and the keyboard latch are left out, so a match here says nothing about them. The
    // morph position is compared exactly.
    return a.name == b.name && a.tags == b.tags && a.morphPosition == b.morphPosition && a.view == b.view &&
           a.width == b.width && a.height == b.height && a.octave == b.octave && a.keyboardShown == b.keyboardShown;
}

using HostedBridge = ProcessorFixture;

TEST_F(HostedBridge, EditWithAStaleRevisionChangesNothing)
{
    // The snapshot carries the revision an edit is checked against. It is kept for both
    // submissions, so the second one arrives one revision behind.
    const auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->patch.gain = 0.5f;
    const desktop::ApplyEditResult first = Submit(*from, *edit);
    ASSERT_TRUE(first.applied);
    EXPECT_EQ(first.revision, from->revision + 1);

    const auto applied = Snapshot();
    host.events.clear();
    // Changes both a parameter and the name, so a refusal that still let through either half would
    // show up below.
    edit->patch.gain = 0.7f;
    edit->name = "SECOND";
    const desktop::ApplyEditResult second = Submit(*from, *edit);
    EXPECT_FALSE(second.applied);
    EXPECT_TRUE(host.events.empty());
    const auto after = Snapshot();
    EXPECT_EQ(after->revision, applied->revision);
    EXPECT_EQ(after->hostChangeCount, applied->hostChangeCount);
    EXPECT_TRUE(SameState(after->state, applied->state));
    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, 0.5f));
}

TEST_F(HostedBridge, OutsideGestureModeEachChangedParameterIsOneWholeGesture)
{
    const auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->patch.gain = 0.5f;
    edit->patch.filter.cutoff = 1000.0f;
    ASSERT_TRUE(Submit(*from, *edit).applied);
    // Events carry normalized values, so the 1000 written to the patch has to be converted for the
    // expected list. Gain needs no conversion here: 0.5 is the same in both forms.
    const float cutoff = ReadHostParameter(*edit, kCutoff);
    // Parameters come in index order, each value inside its own begin and end, and a single state
    // change follows after the last one.
    const std::vector<HostNotification> expected = {
        {Kind::GestureBegin, kGain},   {Kind::Value, kGain, 0.5f},     {Kind::GestureEnd, kGain},
        {Kind::GestureBegin, kCutoff}, {Kind::Value, kCutoff, cutoff}, {Kind::GestureEnd, kCutoff},
        {Kind::StateChanged},
    };
    EXPECT_EQ(host.events, expected);
}

// A drag is one gesture per parameter however many edits it makes.
TEST_F(HostedBridge, GestureModeKeepsOneGesturePerParameterUntilTheEnd)
{
    // Entering gesture mode tells the host nothing yet; the begin event arrives with the first
    // value of a parameter. It heads the expected list once, before the loop.
    processor->BeginGesture();
    std::vector<HostNotification> expected = {{Kind::GestureBegin, kGain}};
    for (const float gain : {0.3f, 0.4f, 0.5f}) {
        // Each applied edit raises the revision, so every round needs a new snapshot or its edit
        // would be refused as stale.
        const auto from = Snapshot();
        auto edit = std::make_unique<HostState>(from->state);
        edit->patch.gain = gain;
        ASSERT_TRUE(Submit(*from, *edit).applied);
        expected.push_back({Kind::Value, kGain, gain});
        expected.push_back({Kind::StateChanged});
    }
    EXPECT_EQ(host.events, expected);
    // Only now does the gain gesture end. The state change events were already sent, one per edit,
    // and none is added here.
    processor->EndGestures();
    expected.push_back({Kind::GestureEnd, kGain});
    EXPECT_EQ(host.events, expected);

    processor->EndGestures(); // nothing left open
    EXPECT_EQ(host.events, expected);
}

TEST_F(HostedBridge, EditsOfNameViewOrWindowNotifyTheHostWithoutParameters)
{
    struct Case {
        const char* what;
        void (*change)(HostState&);
    };
    const Case cases[] = {
        {"name", [](HostState& s) { s.name = "RENAMED"; }},
        {"tags", [](HostState& s) { s.tags = {"bass", "dark"}; }},
        {"view", [](HostState& s) { s.view = 2; }},
        {"size", [](HostState& s) { s.width = 1500; s.height = 900; }},
        {"keyboard", [](HostState& s) { s.octave = 2; s.keyboardShown = true; }},
        {"morph position", [](HostState& s) { s.morphPosition = 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, because the row before it raised both the revision and the
        // change count.
        const auto from = Snapshot();
        auto edit = std::make_unique<HostState>(from->state);
        c.change(*edit);
        host.events.clear();
        const desktop::ApplyEditResult result = Submit(*from, *edit);
        ASSERT_TRUE(result.applied);
        EXPECT_EQ(result.revision, from->revision + 1);
        // The change count moves although no parameter did, so a client polling it notices these
        // edits too.
        EXPECT_EQ(processor->GetHostChangeCount(), from->hostChangeCount + 1);
        EXPECT_EQ(host.events, std::vector<HostNotification>{{Kind::StateChanged}});
        EXPECT_TRUE(SameSettings(Snapshot()->state, *edit));
    }
}

// Only what the edit itself moved is told to the host; the host's own values stand for the rest.
TEST_F(HostedBridge, ValuesTheEditDidNotMoveKeepTheHostsValue)
{
    // Taken before the automation, so the edit built from it still carries the old gain. Host
    // automation leaves the revision alone, which is why the edit is accepted all the same.
    const auto from = Snapshot();
    Parameter(kGain).setValueNotifyingHost(0.9f); // the host automated it since
    host.events.clear();
    auto edit = std::make_unique<HostState>(from->state);
    // The next representable float differs in its bits, so an exact comparison would call it a
    // move. The edit must treat it as unmoved; otherwise the old gain would overwrite the host's
    // 0.9.
    edit->patch.gain = std::nextafter(from->state.patch.gain, 1.0f); // moved by far less than 1e-7
    ASSERT_TRUE(Submit(*from, *edit).applied);
    EXPECT_EQ(host.Count(Kind::Value), 0u);
    EXPECT_EQ(host.Count(Kind::GestureBegin), 0u);
    EXPECT_EQ(Parameter(kGain).getValue(), 0.9f);
    EXPECT_EQ(Snapshot()->state.patch.gain, NormalizedToHostValue(kGain, 0.9f));
}

TEST_F(HostedBridge, SnapshotShowsWhatTheHostAutomated)
{
    const auto before = Snapshot();
    Parameter(kCutoff).setValue(0.25f);
    const auto after = Snapshot();
    // The parameter stores the snapped normalized value, and the snapshot shows that value
    // converted back to plain units, so the expectation goes through both conversions.
    EXPECT_EQ(after->state.patch.filter.cutoff, NormalizedToHostValue(kCutoff, SnapHostValue(kCutoff, 0.25f)));
    EXPECT_GT(after->hostChangeCount, before->hostChangeCount);
    // Automation counts as a host change but not as a new revision, so edits based on the earlier
    // snapshot stay valid.
    EXPECT_EQ(after->revision, before->revision);
}

// A host that answers a value notification by restoring a state wins over the edit it interrupts.
TEST_F(HostedBridge, StateRestoredFromInsideAValueNotificationWins)
{
    // Differs from the edit below in name, gain and latch, and keeps the original cutoff, so each
    // later check can tell which of the two states won.
    auto restoredState = std::make_unique<HostState>(Snapshot()->state);
    restoredState->name = "RESTORED";
    restoredState->patch.gain = 0.9f;
    restoredState->keyboardLatch = true;
    const std::string restoredText = WriteHostState(*restoredState);

    const auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->name = "EDITED";
    edit->patch.gain = 0.5f;
    edit->patch.filter.cutoff = 1000.0f;
    // Restores on the first notification only. If a second value were sent, it would be counted
    // without another restore hiding it by raising the revision again.
    int restores = 0;
    host.onValue = [&](int, float) {
        if (restores++ == 0)
            Restore(restoredText);
    };
    // Gain has the lowest index, so its notification comes first and the restore runs inside this
    // call. The edit must then notice that the state was replaced, stop before cutoff and report
    // that it was not applied.
    const desktop::ApplyEditResult result = Submit(*from, *edit);
    host.onValue = nullptr;
    EXPECT_FALSE(result.applied);

    const auto after = Snapshot();
    EXPECT_EQ(after->state.name, "RESTORED");
    EXPECT_EQ(after->revision, from->revision + 1) << "the restore counted, the edit did not";
    EXPECT_EQ(Parameter(kGain).getValue(), SnapHostValue(kGain, 0.9f));
    // Cutoff holds the restored value, not the 1000 of the edit.
    EXPECT_EQ(Parameter(kCutoff).getValue(), SnapHostValue(kCutoff, ReadHostParameter(*restoredState, kCutoff)));
    EXPECT_EQ(host.Count(Kind::Value), 1u) << "the edit stopped at the interrupted parameter";
    EXPECT_EQ(host.Count(Kind::StateChanged), 0u);

    // The writers left the hand-over consistent: the next block plays the restored state.
    processor->prepareToPlay(kSampleRate, kBlockSize);
    // The engine takes over a restored state when it renders a block, so the latch can be checked
    // only after this call.
    Render(kBlockSize);
    EXPECT_TRUE(processor->Audio().GetLatch());
}

// While a writer is between its parameter changes and its publish, a block keeps the previous
// engine patch; the next block takes both. A host value set afterwards overrides the sound.
TEST_F(HostedBridge, BlockDuringAnEditKeepsThePreviousSoundAndTheNextTakesIt)
{
    // One block is rendered first so that the engine already holds a sound with the latch off; the
    // block during the edit needs a previous sound to keep.
    processor->prepareToPlay(kSampleRate, kBlockSize);
    Render(kBlockSize);
    ASSERT_FALSE(processor->Audio().GetLatch());

    const auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->keyboardLatch = true;
    // Stays empty if the latch notification never comes, which tells a callback that did not run
    // from a latch that read false.
    std::optional<bool> latchDuringEdit;
    // Rendering from inside the notification places a block exactly between the parameter change
    // and the publish, without a second thread or any timing.
    host.onValue = [&](int index, float) {
        if (index == kLatch) {
            Render(kBlockSize);
            latchDuringEdit = processor->Audio().GetLatch();
        }
    };
    ASSERT_TRUE(Submit(*from, *edit).applied);
    host.onValue = nullptr;
    ASSERT_TRUE(latchDuringEdit.has_value());
    EXPECT_FALSE(*latchDuringEdit);

    Render(kBlockSize);
    EXPECT_TRUE(processor->Audio().GetLatch());
    // Sets the parameter alone, while the published sound still has the latch on, so the next
    // block shows which of the two takes precedence.
    Parameter(kLatch).setValue(0.0f);
    Render(kBlockSize);
    EXPECT_FALSE(processor->Audio().GetLatch()) << "the host's value overrides the published sound";
}

// ---- Saved state

// The saved text restores the same instance: the same parameter values and the same sound
// settings, within a parameter's own resolution.
TEST_F(HostedBridge, SavedStateIsTheHostStateTextAndRestoresTheSameInstance)
{
    auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->name = "Saved";
    edit->tags = {"lead"};
    edit->view = 5;
    edit->morphPosition = 0.25f;
    edit->patch.gain = 0.61f;
    ASSERT_TRUE(Submit(*from, *edit).applied);

    const std::string saved = SavedState();
    // The extra character is the line break: the text has to begin with the complete header line,
    // not merely with the header's characters.
    EXPECT_EQ(saved.substr(0, kHostStateHeader.size() + 1), std::string(kHostStateHeader) + "\n");
    // Taken before the instance is replaced, since afterwards a snapshot would show the new one.
    const auto before = Snapshot();
    Renew();
    Restore(saved);
    const auto after = Snapshot();
    // A restore adds one revision, so 2 means a new instance at revision 1 plus exactly this
    // restore.
    EXPECT_EQ(after->revision, 2u);
    EXPECT_EQ(after->state.name, "Saved");
    EXPECT_EQ(after->state.tags, edit->tags);
    EXPECT_EQ(after->state.view, 5);
    EXPECT_EQ(after->state.morphPosition, 0.25f);
    // Compares all parameters, not just the edited gain, so a value lost or shifted to another
    // index in the text is found.
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        EXPECT_FLOAT_EQ(Parameter(i).getValue(), ReadHostParameter(before->state, i)) << "parameter " << i;
}

TEST_F(HostedBridge, SavingARestoredStateGivesTheSameText)
{
    auto from = Snapshot();
    auto edit = std::make_unique<HostState>(from->state);
    edit->patch.filter.cutoff = 1234.5f; // exponential controls are the ones snapping moves
    edit->patch.fx.chorus_rate = 0.27f;
    edit->patch.mix.engine[4].amp_env.release = 0.37f;
    ASSERT_TRUE(Submit(*from, *edit).applied);

    const std::string first = SavedState();
    // Every round loads the same first text into a new instance, so a value that moves in a single
    // save and restore already breaks the comparison.
    for (int round = 0; round < 3; ++round) {
        Renew();
        Restore(first);
        EXPECT_EQ(SavedState(), first) << "round " << round;
    }
    // Exact on purpose: the plain value has to survive as written, not be rebuilt from the
    // parameter's normalized value, which could come out slightly different.
    EXPECT_EQ(Snapshot()->state.patch.filter.cutoff, 1234.5f);
}

TEST_F(HostedBridge, RestoredStateBecomesTheSnapshotParametersAndSound)
{
    auto restored = std::make_unique<HostState>(Snapshot()->state);
    restored->name = "Elsewhere";
    restored->tags = {"pad"};
    restored->view = 3;
    restored->patch.gain = 0.33f;
    restored->patch.architecture = dsp::Architecture::Fm;
    restored->keyboardLatch = true;
    // Prepared before the restore, so the latch check at the end shows that an engine already set
    // up takes the new sound with its next block.
    processor->prepareToPlay(kSampleRate, kBlockSize);
    const auto before = Snapshot();
    Restore(WriteHostState(*restored));
    // A restore raises the revision and the change count but sends no value, gesture or state
    // change event.
    EXPECT_TRUE(host.events.empty()) << "the host restores parameter values itself";

    const auto after = Snapshot();
    EXPECT_EQ(after->revision, before->revision + 1);
    EXPECT_GT(after->hostChangeCount, before->hostChangeCount);
    EXPECT_EQ(after->state.name, "Elsewhere");
    EXPECT_EQ(after->state.tags, restored->tags);
    EXPECT_EQ(after->state.view, 3);
    // Parameters hold snapped values, so the restored state's values are snapped before the
    // comparison.
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        EXPECT_FLOAT_EQ(Parameter(i).getValue(), SnapHostValue(i, ReadHostParameter(*restored, i))) << "parameter " << i;
    Render(kBlockSize);
    EXPECT_TRUE(processor->Audio().GetLatch());
}

TEST_F(HostedBridge, BadStatesChangeNothing)
{
    // Begins as a state that could be restored and is padded with spaces to one byte over the
    // limit, so its size is what is being tested.
    std::string oversized = SavedState();
    oversized.resize(kHostStateByteLimit + 1, ' ');
    // Half the text still starts like a real state, so it gets further than the garbage row before
    // it has to be rejected as a whole.
    std::string truncated = SavedState();
    truncated.resize(truncated.size() / 2);
    // Pointer and size are separate so that a row can make them disagree, as with a null pointer
    // and a size of 100.
    struct Case {
        const char* what;
        const void* data;
        int size;
    };
    const std::string garbage = "not a state at all";
    const Case cases[] = {
        {"no data", nullptr, 100},
        {"no bytes", garbage.data(), 0},
        {"negative size", garbage.data(), -5},
        {"over 4 MiB", oversized.data(), static_cast<int>(oversized.size())},
        {"not a state", garbage.data(), static_cast<int>(garbage.size())},
        {"truncated", truncated.data(), static_cast<int>(truncated.size())},
    };
    // One snapshot serves all rows, so a change left behind by any row also fails the rows after
    // it.
    const auto before = Snapshot();
    for (const Case& c : cases) {
        processor->setStateInformation(c.data, c.size);
        const auto after = Snapshot();
        EXPECT_EQ(after->revision, before->revision) << c.what;
        EXPECT_EQ(after->hostChangeCount, before->hostChangeCount) << c.what;
        EXPECT_TRUE(SameState(after->state, before->state)) << c.what;
    }
    EXPECT_TRUE(host.events.empty());
}

// A state that outgrew the limit cannot be written: the host is handed the last good state
// instead of an empty one that would restore a fresh instance.
TEST_F(HostedBridge, StateTooLargeToWriteSavesTheLastGoodOne)
{
    // The name alone is as long as the whole limit, so the header and the other fields push the
    // text over it. The edit itself is still applied: the limit applies to writing the state, not
    // to holding it.
    const auto grow = [&] {
        const auto from = Snapshot();
        auto edit = std::make_unique<HostState>(from->state);
        edit->name.assign(kHostStateByteLimit, 'x');
        ASSERT_TRUE(Submit(*from, *edit).applied);
    };

    // Nothing saved yet: the block stays as the host gave it.
    grow();
    // The 8 bytes are the letters without a terminator. Known content makes it visible if the call
    // clears or overwrites the block.
    juce::MemoryBlock untouched("previous", 8);
    processor->getStateInformation(untouched);
    EXPECT_EQ(untouched, juce::MemoryBlock("previous", 8));

    Renew();
    // This save does two jobs: it gives the text to compare with, and it leaves the new instance
    // with a good state to fall back on.
    const std::string good = SavedState();
    grow();
    // Compared as a bool so that a failure does not print the whole state text.
    EXPECT_TRUE(SavedState() == good) << "the last good state, not an empty one";
    Restore(good);
    // The name a new instance starts with, as nothing was edited between its creation and the good
    // save. It replaces the oversized name.
    EXPECT_EQ(Snapshot()->state.name, "Morphed-unreal");
}

} // namespace
} // namespace kestrune::plugin::test
