// The main window as the edit session's client, on a real X display: when edits commit, undo and
// redo with their status and tooltips, the undo-state text it writes and refuses, the plug-in's
// host followed through a fake bridge, and the header band's paint.
#include "io/PatchFile.h"
#include "io/PatchTextWriter.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/TestWindow.h"
#include "ui/common/SurfaceTheme.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::TestWindow;

// A spot of the window with no child over it: mouse events there reach the window itself.
const juce::Point<float> kBareHeader{640.0f, 5.0f};

// Tests take this count before an edit and compare it afterwards, so whatever the history starts
// with drops out. The host test compares with an absolute 1, because a session replaced by the
// host starts its history again.
std::size_t Entries(MainComponent& main) { return main.Session().History().Entries().size(); }

std::string SoundText(const dsp::Patch& patch)
{
    // The patch goes into a fresh document whose name and tags stay at their defaults, so two
    // texts can differ only where the patches do.
    io::PatchDocument document;
    document.patch = patch;
    return io::WritePatchText(document);
}

// A whole new sound from the playing surface, as a panel hands it over: its gain changed.
void EditGain(MainComponent& main, float gain)
{
    // The asserts here return from this helper alone. If a lookup fails, the calling test is
    // marked failed but still runs on without the edit.
    auto* viewport = dynamic_cast<juce::Viewport*>(testing::FindById(main, "performance-scroll"));
    ASSERT_NE(viewport, nullptr);
    auto* workspace = dynamic_cast<PerformanceWorkspace*>(viewport->getViewedComponent());
    ASSERT_NE(workspace, nullptr);
    // A copy of the current patch keeps all other values, so the edit differs from the sound
    // before it in gain alone.
    dsp::Patch edited = main.Session().Current().patch;
    edited.gain = gain;
    workspace->onPatchChanged(edited);
}

std::string SoundChild(const std::string& undoText)
{
    // Text that does not parse, or that has no Sound child, gives an empty string. Two bad texts
    // would therefore compare equal, so a caller should also check that the result is not empty.
    const auto xml = juce::parseXML(juce::String::fromUTF8(undoText.c_str()));
    EXPECT_NE(xml, nullptr);
    const auto* sound = xml != nullptr ? xml->getChildByName("Sound") : nullptr;
    return sound != nullptr ? sound->getAllSubText().toStdString() : std::string();
}

TEST(MainWindowCommit, AHeldButtonKeepsTheEditAndItsReleaseCommitsOneStepWithinATick)
{
    TestWindow window;
    auto& main = window.Main();
    const std::size_t before = Entries(main);

    // This is the button state the scripted services report. It stays down through the edits and
    // the ticks that follow, so the three gains belong to one gesture.
    window.services.mouseButtons = kLeftMouseButton;
    for (const float gain : {0.3f, 0.35f, 0.4f}) {
        EditGain(main, gain);
        testing::PumpMessages(5);
        // Runs a pending asynchronous update at once, so the tick that follows already sees the
        // edit instead of depending on how far the message loop got.
        main.handleUpdateNowIfNeeded();
        window.Tick();
    }
    // Ten more ticks make 300 ms of scripted time with the button still down. The unchanged count
    // and the pending flag show that passing ticks do not end the gesture by themselves.
    window.Tick(10);
    EXPECT_EQ(Entries(main), before);
    EXPECT_TRUE(main.Session().IsPending());

    // The reported state is cleared before the click is sent, so neither the window's mouse
    // handling nor the next tick finds a button down.
    window.services.mouseButtons = 0;
    testing::Click(main, kBareHeader);
    window.Tick();
    EXPECT_EQ(Entries(main), before + 1);
    // Another 600 ms without an edit: the three gains must stay one entry, with no late second
    // commit.
    window.Tick(20);
    testing::PumpMessages(5);
    EXPECT_EQ(Entries(main), before + 1);
    EXPECT_EQ(main.Session().History().UndoLabel(), "Sound edit");
}

TEST(MainWindowCommit, WheelStepsCommitOnceAbout350MsAfterTheLast)
{
    TestWindow window;
    auto& main = window.Main();
    const std::size_t before = Entries(main);
    for (const float gain : {0.3f, 0.35f, 0.4f}) {
        // The clock moves before the step, so the steps lie 100 ms apart. If the wait ran from the
        // first step, it would be over 150 ms after the last one, and the lower bound below would
        // fail.
        window.services.AdvanceMs(100.0);
        testing::Wheel(main, kBareHeader, 0.1f);
        EditGain(main, gain);
        testing::PumpMessages(5);
        main.handleUpdateNowIfNeeded();
    }
    const double lastStepMs = window.services.nowMs;
    // The negative value means no commit yet and also keeps the loop going. If 20 ticks (600 ms)
    // bring no commit, it stays at -1 and fails the lower bound.
    double committedAfterMs = -1.0;
    for (int tick = 0; tick < 20 && committedAfterMs < 0.0; ++tick) {
        window.Tick();
        if (Entries(main) != before)
            committedAfterMs = window.services.nowMs - lastStepMs;
    }
    // Time is seen in steps of 30 ms: tick 11 is at 330 ms, tick 12 at 360 and tick 13 at 390. The
    // two bounds therefore accept tick 12 alone.
    EXPECT_GE(committedAfterMs, 350.0);
    EXPECT_LT(committedAfterMs, 380.0);
    window.Tick(20);
    EXPECT_EQ(Entries(main), before + 1);
}

TEST(MainWindowUndo, UndoRestoresTheSoundExactlyAndBothStepsSayWhatTheyDid)
{
    TestWindow window;
    auto& main = window.Main();
    const std::string original = SoundText(main.Session().Current().patch);
    // The step's label stands between "Undo " and " / ". With no step to undo the label is empty,
    // which leaves the two spaces.
    EXPECT_EQ(main.UndoButton().getTooltip(), "Undo  / Cmd-Z (Ctrl-Z)");
    EXPECT_FALSE(main.UndoButton().isEnabled());

    EditGain(main, 0.61f);
    window.Tick();
    const std::string edited = SoundText(main.Session().Current().patch);
    // Without a real difference here, the comparison with the original after the undo would prove
    // nothing.
    ASSERT_NE(edited, original);
    EXPECT_TRUE(main.UndoButton().isEnabled());
    EXPECT_EQ(main.UndoButton().getTooltip(), "Undo Sound edit / Cmd-Z (Ctrl-Z)");
    EXPECT_EQ(main.RedoButton().getTooltip(), "Redo  / Shift-Cmd-Z (Ctrl-Y)");

    main.StepUndo(false);
    EXPECT_EQ(SoundText(main.Session().Current().patch), original);
    EXPECT_EQ(main.StatusText(), "UNDO / Sound edit");
    // A hold of 100 ticks is 3 seconds at 30 ms a tick. The text still stands after the 100th
    // tick, and the 101st replaces it.
    EXPECT_EQ(main.StatusHoldTicks(), 100);
    EXPECT_FALSE(main.UndoButton().isEnabled());
    EXPECT_TRUE(main.RedoButton().isEnabled());
    EXPECT_EQ(main.RedoButton().getTooltip(), "Redo Sound edit / Shift-Cmd-Z (Ctrl-Y)");
    window.Tick(100);
    EXPECT_EQ(main.StatusText(), "UNDO / Sound edit");
    window.Tick();
    EXPECT_NE(main.StatusText(), "UNDO / Sound edit");

    // The argument chooses the direction: true steps forward, false steps back. The redone sound
    // must match the edited text exactly, not just in its gain.
    main.StepUndo(true);
    EXPECT_EQ(SoundText(main.Session().Current().patch), edited);
    EXPECT_EQ(main.StatusText(), "REDO / Sound edit");

    // Nothing left to redo: no status of its own.
    window.Tick(101);
    const juce::String line = main.StatusText();
    main.StepUndo(true);
    EXPECT_EQ(main.StatusText(), line);
}

TEST(MainWindowUndo, AButtonHeldStopsUndo)
{
    TestWindow window;
    auto& main = window.Main();
    EditGain(main, 0.61f);
    window.Tick();
    const std::string edited = SoundText(main.Session().Current().patch);
    // The button goes down after the tick has committed the edit, so there is a step to undo. The
    // unchanged sound is then due to the button and not to an empty history.
    window.services.mouseButtons = kLeftMouseButton;
    main.StepUndo(false);
    EXPECT_EQ(SoundText(main.Session().Current().patch), edited);
}

TEST(MainWindowUndoState, AResizeLeavesTheSoundAndAMalformedTextChangesNothing)
{
    TestWindow window;
    auto& main = window.Main();
    const std::string before = main.SerializeUndoState();
    EXPECT_EQ(before.find('\n'), std::string::npos);
    window.setContentComponentSize(1600, 1000);
    testing::PumpMessages(20);
    // If the resize did not take, the two texts would match for the wrong reason, so the test
    // stops here.
    ASSERT_EQ(main.getWidth(), 1600);
    const std::string after = main.SerializeUndoState();
    // The Sound child alone is compared, which leaves the rest of the text free to follow the
    // window's new size.
    EXPECT_EQ(SoundChild(after), SoundChild(before));
    EXPECT_FALSE(SoundChild(before).empty());

    const std::string sound = SoundText(main.Session().Current().patch);
    const std::size_t entries = Entries(main);
    // The second text is a well-formed root without a Sound child; the third never closes its
    // root, so it is not valid XML. A refusal must come before the sound or the history is
    // touched.
    for (const char* text : {"", "<KestruneUndo/>", "<KestruneUndo><Sound>KESTRUNE_AU_STATE 1</Sound>"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(main.RestoreUndoState(text), std::runtime_error);
        EXPECT_EQ(SoundText(main.Session().Current().patch), sound);
        EXPECT_EQ(Entries(main), entries);
    }
    // The window's own text comes back whole.
    main.RestoreUndoState(after);
    EXPECT_EQ(main.SerializeUndoState(), after);
}

TEST(MainWindowHost, ALoadTheHostTakesOrRefusesAndTheTimerFollowsTheHost)
{
    // The window is given a pointer to the bridge, so the bridge is declared first and outlives
    // it. The host's name is set before the window exists because construction already reads it.
    test::FakeBridge bridge;
    bridge.host->state.name = "Host start";
    TestWindow window(nullptr, &bridge);
    auto& main = window.Main();
    EXPECT_EQ(main.SoundName(), "Host start"); // pulled at construction
    window.Tick();

    io::PatchDocument document;
    document.name = "Accepted";
    document.patch.gain = 0.42f;
    EXPECT_TRUE(main.LoadDocumentIntoSession(document, juce::File()));
    EXPECT_EQ(bridge.host->state.name, "Accepted");
    window.Tick();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Load patch");

    auto hostState = std::make_unique<plugin::HostState>();
    hostState->name = "Host sound";
    hostState->patch.gain = 0.77f;
    // With this state set, the next load returns false and the window ends on the host's sound
    // instead of the document it was given.
    bridge.restoreDuringEdit = *hostState;
    document.name = "Refused";
    EXPECT_FALSE(main.LoadDocumentIntoSession(document, juce::File()));
    EXPECT_EQ(main.StatusText(), "HOST SESSION RESTORED / Host sound");
    EXPECT_EQ(main.StatusHoldTicks(), 90);
    EXPECT_EQ(main.SoundName(), "Host sound");
    // The earlier "Load patch" step is gone: the host's state starts a new history of one entry
    // and a variation tree of one node, so undo cannot go back past it.
    EXPECT_EQ(Entries(main), 1u);
    EXPECT_EQ(main.Session().Variations().Nodes().size(), 1u);

    // Host automation: the change count moves and the next tick pulls it.
    bridge.Automate(0.2f);
    window.Tick();
    EXPECT_FLOAT_EQ(main.Session().Current().patch.gain, 0.2f);
    EXPECT_EQ(main.Session().LastSynced().hostChangeCount, bridge.host->hostChangeCount);

    // The host loads a state in the classic view: the window takes that view and hands none back.
    auto classic = std::make_unique<plugin::HostState>(bridge.host->state);
    classic->view = 2;
    classic->name = "Host classic";
    bridge.HostLoad(*classic);
    // One tick was enough to pull the automation above. The extra ticks give the window time to
    // overwrite the host's view, which the check on view 2 would catch.
    window.Tick(3);
    EXPECT_EQ(main.SoundName(), "Host classic");
    EXPECT_EQ(bridge.host->state.view, 2);
    EXPECT_EQ(Entries(main), 1u);

    // The window grows: the next tick hands its size to the host, without an undo step.
    const std::size_t entries = Entries(main);
    window.setContentComponentSize(1500, 900);
    testing::PumpMessages(20);
    window.Tick();
    EXPECT_EQ(bridge.host->state.width, 1500);
    EXPECT_EQ(bridge.host->state.height, 900);
    // Counted after the size has been handed over, so an edit call in the next three ticks would
    // mean the window keeps sending a size the host already has.
    const int edits = bridge.editCalls;
    window.Tick(3);
    EXPECT_EQ(bridge.editCalls, edits); // in step now: nothing more to hand over
    EXPECT_EQ(Entries(main), entries);
}

TEST(MainWindowPaint, TheHeaderBandTakesTheThemesSurface)
{
    TestWindow window;
    auto& main = window.Main();
    EXPECT_EQ(main.HeaderHeight(), 64);
    // Counts the visible labels among the window's direct children, so a hidden or doubled title
    // changes the total.
    int titles = 0;
    for (auto* child : main.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isVisible())
            titles += label->getText() == "KESTRUNE" ? 1 : 0;
    EXPECT_EQ(titles, 1);
    // The theme is shared beyond this window, so the old one is put back at the end. The checks in
    // between are EXPECTs, which do not return early and skip that.
    const SurfaceTheme previous = CurrentSurfaceTheme();
    for (const SurfaceTheme theme : {SurfaceTheme::Graphite, SurfaceTheme::Obsidian}) {
        SCOPED_TRACE(SurfaceThemeName(theme));
        SetSurfaceTheme(theme);
        const juce::Image picture = testing::Snapshot(main);
        EXPECT_TRUE(testing::PixelNear(picture, 640, 5, ThemePaletteFor(theme).surface));
    }
    // If both themes had the same surface colour, the loop could pass without the band following
    // the theme at all.
    EXPECT_NE(ThemePaletteFor(SurfaceTheme::Graphite).surface, ThemePaletteFor(SurfaceTheme::Obsidian).surface);
    SetSurfaceTheme(previous);
}

} // namespace
} // namespace kestrune::desktop

namespace kestrune::desktop {
namespace {

namespace fs = std::filesystem;

// A saved patch in a temp folder whose tags the browser edits, then undo and redo put back.
class MainWindowTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / "kestrune-window-tags";
        // Clears what a run that never reached TearDown may have left. A missing folder is no
        // error for remove_all.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "Lead.kestrune";
        WriteTags({"lead"});
    }
    void TearDown() override { fs::remove_all(folder); }

    // Replaces the whole file with a document holding just the name and these tags. It stands in
    // for the browser's write as well as for the other program's.
    void WriteTags(std::vector<std::string> tags)
    {
        io::PatchDocument document;
        document.name = "Lead";
        document.tags = std::move(tags);
        io::WritePatchFile(path, document);
    }
    // Reads the file anew on each call, so the checks see what undo and redo wrote and not what
    // the session remembers.
    std::vector<std::string> TagsOnDisk() const { return io::ReadPatchFile(path).tags; }
    juce::File File() const { return juce::File(path.string()); }

    fs::path folder, path;
};

TEST_F(MainWindowTagsTest, UndoAndRedoRewriteTheFileAndAnOutsideChangeIsRefused)
{
    TestWindow window;
    auto& main = window.Main();
    WriteTags({"lead", "bright"}); // the browser's own write
    // The lists are the tags before and after. Undo writes the first back and redo the second, and
    // the file already holds the second when the step is recorded.
    main.EditPatchTags(File(), {"lead"}, {"lead", "bright"});
    window.Tick();
    EXPECT_EQ(main.Session().History().UndoLabel(), "Edit patch tags");

    main.StepUndo(false);
    EXPECT_EQ(main.StatusText(), "UNDO / Edit patch tags");
    EXPECT_EQ(TagsOnDisk(), std::vector<std::string>{"lead"});
    main.StepUndo(true);
    EXPECT_EQ(TagsOnDisk(), (std::vector<std::string>{"lead", "bright"}));

    // The file now holds neither list of the step, so undoing it would destroy tags the session
    // did not write.
    WriteTags({"theirs"}); // another program
    main.StepUndo(false);
    EXPECT_EQ(main.StatusText(), "UNDO ERROR / Patch tags changed outside Kestrune; file was not overwritten.");
    EXPECT_EQ(main.StatusHoldTicks(), 100);
    EXPECT_EQ(TagsOnDisk(), std::vector<std::string>{"theirs"});
    EXPECT_TRUE(main.Session().History().CanUndo()); // the cursor stayed
    EXPECT_FALSE(main.Session().History().CanRedo());
}

} // namespace
} // namespace kestrune::desktop
