// The window-wide keys in a real window: Escape ends what is open, Space starts and stops the
// step sequence while its panel shows.
#include "host/KestruneAudio.h"
#include "model/ControlId.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

// Each test drives a main component inside a QuietWindow by calling keyPressed directly, then
// reads the outcome back from the component, its buttons or its audio object. The two key
// constants are the only input. State carries over from one press to the next inside a test, so
// the presses and the checks around them depend on their order.
const juce::KeyPress kEscape(juce::KeyPress::escapeKey);
const juce::KeyPress kSpace(juce::KeyPress::spaceKey, 0, ' ');

TEST(MainWindowShortcuts, EscapeEndsTheExpressionDraftAndLearnMode)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* learnButton = testing::FindButtonByText(main, "LEARN");
    ASSERT_NE(learnButton, nullptr);

    main.OpenExpressionDraft(dsp::kBusCutoffControl, -1, {});
    const auto draftText = main.StatusText();
    ASSERT_TRUE(draftText.startsWith("EXPRESSION / DRAFT")) << draftText;
    window.Tick(3);
    ASSERT_EQ(main.StatusText(), draftText) << "an open draft keeps its line";
    main.SetLearnMode(true);
    ASSERT_TRUE(learnButton->getToggleState());

    // A single press has to close both the open draft and learn mode; the key is not sent again.
    EXPECT_TRUE(main.keyPressed(kEscape));
    EXPECT_FALSE(main.IsLearnMode());
    EXPECT_FALSE(learnButton->getToggleState());
    // The draft's line has already survived three ticks, so a different line after this one comes
    // from the closing.
    window.Tick();
    EXPECT_NE(main.StatusText(), draftText) << "the draft is closed: the line is free again";
}

TEST(MainWindowShortcuts, SpaceTogglesTheSequenceLoopOnlyWhileTheSequencerShows)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* workspace = testing::FindOfType<PerformanceWorkspace>(main);
    ASSERT_NE(workspace, nullptr);
    window.toFront(true);
    ASSERT_TRUE(testing::GrabFocus(main));
    auto* audio = main.Audio();

    workspace->sequencerPanelShown = false;
    EXPECT_FALSE(main.keyPressed(kSpace)) << "Space is no shortcut elsewhere";
    EXPECT_FALSE(audio->GetSequenceHold());

    workspace->sequencerPanelShown = true;
    struct Step {
        bool looping;
        dsp::PerformanceMode mode;
    };
    // The second pass starts from what the first left: one press gives hold on and Sequence mode,
    // the next gives hold off and Keys mode.
    for (const Step step : {Step{true, dsp::PerformanceMode::Sequence}, Step{false, dsp::PerformanceMode::Keys}}) {
        EXPECT_TRUE(main.keyPressed(kSpace));
        EXPECT_EQ(audio->GetSequenceHold(), step.looping);
        EXPECT_EQ(main.WorkingPatch().performance.mode, step.mode);
    }
}

} // namespace
} // namespace kestrune::desktop
