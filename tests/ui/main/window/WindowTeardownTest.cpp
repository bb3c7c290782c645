// Closing the main window with work in flight: its members see no callback into the window once
// they start to go, a plug-in host keeps the editor's last size, and a window closed mid-learn,
// mid-draft and mid-edit, with a settings callout open, ends cleanly (the sanitizer build checks for leaks).
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/ComponentSearch.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

// Records, as each watched component starts to go, whether its callbacks into the window are empty.
struct TeardownWatch : juce::ComponentListener {
    explicit TeardownWatch(MainComponent& main)
        : layoutEditor(testing::FindOfType<ElementLayoutEditor>(main)), workspace(testing::FindOfType<PerformanceWorkspace>(main)),
          viewport(dynamic_cast<MainComponent::PerformanceViewport*>(testing::FindById(main, "performance-scroll")))
    {
        for (juce::Component* c : std::initializer_list<juce::Component*>{layoutEditor, workspace, viewport}) {
            EXPECT_NE(c, nullptr);
            if (c != nullptr)
                c->addComponentListener(this);
        }
    }

    void componentBeingDeleted(juce::Component& component) override
    {
        if (&component == layoutEditor)
            layoutEditorArmed = static_cast<bool>(layoutEditor->onBeforeSave);
        if (&component == workspace)
            workspaceArmed = workspace->onBeforeLayoutSave || workspace->onContentResized || workspace->onPatchChanged;
        if (&component == viewport)
            viewportArmed = static_cast<bool>(viewport->onVisibleAreaChanged);
        ++seen;
    }

    ElementLayoutEditor* layoutEditor;
    PerformanceWorkspace* workspace;
    MainComponent::PerformanceViewport* viewport;
    bool layoutEditorArmed = true, workspaceArmed = true, viewportArmed = true;
    int seen = 0;
};

TEST(MainWindowTeardown, MembersGoWithTheirCallbacksIntoTheWindowCleared)
{
    auto window = std::make_unique<QuietWindow>();
    TeardownWatch watch(window->Main());
    ASSERT_TRUE(watch.layoutEditor->onBeforeSave); // armed while the window lives
    ASSERT_TRUE(watch.workspace->onBeforeLayoutSave);
    ASSERT_TRUE(watch.viewport->onVisibleAreaChanged);
    window.reset();
    EXPECT_EQ(watch.seen, 3);
    EXPECT_FALSE(watch.layoutEditorArmed);
    EXPECT_FALSE(watch.workspaceArmed);
    EXPECT_FALSE(watch.viewportArmed);
}

TEST(MainWindowTeardown, WithASettingsCalloutALearnADraftMidiLearnAndAnEditInFlight)
{
    juce::TemporaryFile wav(".wav");
    {
        juce::AudioBuffer<float> tone(1, 44100 * 3);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.4f * std::sin(0.0314f * static_cast<float>(i)));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(wav.getFile().createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples()));
    }
    const dsp::ControlId modulatable = testing::FirstModulatableControl();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        juce::Component::SafePointer<juce::Component> callout;
        {
            QuietWindow window;
            auto& main = window.Main();
            if (round == 0)
                main.ShowAudioOptions();
            else
                main.ShowMidiSettings();
            testing::PumpMessages(30);
            callout = main.SettingsCallout();
            ASSERT_NE(callout, nullptr);
            main.PushSoundToSession(false); // an edit pending (a published sound also ends any learn)
            ASSERT_TRUE(main.Session().IsPending());
            main.OpenExpressionDraft(modulatable, -1, {});
            main.ArmMidiLearn(modulatable);
            main.SetLearnMode(true);
            main.BeginLearn(wav.getFile());
            ASSERT_TRUE(main.DropZone().IsLearning());
            testing::PumpMessages(30);
        }
        testing::PumpMessages(10);
        EXPECT_EQ(callout, nullptr) << "the callout goes with the window";
    }
}

TEST(MainWindowTeardown, APlugInHostKeepsTheEditorsLastSize)
{
    test::FakeBridge bridge;
    {
        QuietWindow window(nullptr, &bridge);
        window.setContentComponentSize(1500, 900);
        testing::PumpMessages(20);
        EXPECT_NE(bridge.host->state.width, 1500); // the timer is quiet: nothing handed over yet
    }
    EXPECT_EQ(bridge.host->state.width, 1500);
    EXPECT_EQ(bridge.host->state.height, 900);
}

} // namespace
} // namespace kestrune::desktop
