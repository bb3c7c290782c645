// Visual detail in a real window: the Tools command, its settings file, the status line and the
// refresh interval of the drawn visuals.
#include "host/SettingsFolder.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/SawWav.h"
#include "ui/main/VisualDetailFile.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

TEST(MainWindowVisualDetail, TheCommandWritesTheFileAndShowsTheMode)
{
    testing::TempDataFolder data;
    QuietWindow window;
    auto& main = window.Main();
    struct Row {
        int mode;
        const char* file;
        const char* status;
        bool reduced;
    };
    // One window goes through all three modes, with reduced first, so the later rows also prove
    // that the reduction is lifted again.
    for (const Row row : {Row{2, "2", "VISUAL DETAIL / REDUCED", true}, Row{1, "1", "VISUAL DETAIL / FULL", false},
                          Row{0, "0", "VISUAL DETAIL / AUTO", false}}) {
        SCOPED_TRACE(row.mode);
        main.SetVisualDetail(row.mode);
        EXPECT_EQ(data.File(kVisualDetailFileName).loadFileAsString(), row.file) << "the bare digit";
        EXPECT_EQ(main.VisualDetail().reduced, row.reduced);
        EXPECT_EQ(main.StatusText(), row.status);
        // The message is held for 90 ticks and is still there after the last of them. The 91st
        // tick brings back the regular status line, which ends in VISUALS REDUCED only in that
        // mode.
        window.Tick(90);
        EXPECT_EQ(main.StatusText(), row.status);
        window.Tick();
        EXPECT_EQ(main.StatusText().endsWith("   VISUALS REDUCED"), row.reduced) << main.StatusText();
    }
}

TEST(MainWindowVisualDetail, TheStoredModeIsReadAtStart)
{
    struct Row {
        const char* text;
        int mode;
    };
    // A number above the range becomes the highest mode, so 7 is read as 2, and text that is no
    // number falls back to 0.
    for (const Row row : {Row{"7", 2}, Row{"1", 1}, Row{"garbage", 0}}) {
        SCOPED_TRACE(row.text);
        testing::TempDataFolder data;
        // The file has to exist before the window is built, because the mode is read at start.
        ASSERT_TRUE(data.File(kVisualDetailFileName).replaceWithText(row.text));
        QuietWindow window;
        EXPECT_EQ(window.Main().VisualDetail().mode, row.mode);
        EXPECT_EQ(window.Main().VisualDetail().reduced, row.mode == 2);
    }
}

// The learn drop zone's scan line moves once per visual refresh: every second 30 ms tick, or
// every third while visuals are reduced.
TEST(MainWindowVisualDetail, ReducedVisualsRefreshHalfAsOften)
{
    testing::TempDataFolder data;
    const juce::File wav = testing::MakeWav(data.Folder(), "long.wav", 110.0, 6.0);

    struct Row {
        int mode;
        float phaseAfterSixTicks;
    };
    // Six ticks give three full refreshes of 0.09 each, so 0.27, or two reduced ones of 0.18 each,
    // so 0.36.
    for (const Row row : {Row{1, 3 * (100.0f / 3000.0f) * 2.7f}, Row{2, 2 * (200.0f / 3000.0f) * 2.7f}}) {
        SCOPED_TRACE(row.mode);
        QuietWindow window;
        auto& main = window.Main();
        main.SetVisualDetail(row.mode);
        main.SetLearnMode(true);
        main.BeginLearn(wav);
        window.Tick(6);
        // The phase counts only while learning is still running, so this is checked first.
        ASSERT_TRUE(main.DropZone().IsLearning());
        EXPECT_NEAR(main.DropZone().Phase(), row.phaseAfterSixTicks, 1e-5f);
        main.CancelLearn();
    }
}

} // namespace
} // namespace kestrune::desktop
