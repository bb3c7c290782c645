// The status line of a real window while a mode is in progress: learning, MIDI learn, an open
// expression draft and layout editing each keep the timer's own line off it, even with no hold
// running, until the mode ends.
#include "host/KestruneAudio.h"
#include "model/ControlTable.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/SawWav.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kestrune::desktop {
namespace {

using testing::QuietWindow;

dsp::ControlId FirstModulatableControl()
{
    for (dsp::ControlId id = 0; id < dsp::kNoControl; ++id)
        if (const auto* descriptor = dsp::FindControlDescriptor(id); descriptor != nullptr && descriptor->modulatable)
            return id;
    return dsp::kNoControl;
}

// One host block carrying a controller change: what a MIDI controller moved during MIDI learn sends.
void SendController(KestruneAudio& audio, int controller)
{
    std::vector<float> left(256), right(256);
    float* channels[] = {left.data(), right.data()};
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, 100), 0);
    audio.ProcessHostBlock(channels, 2, 256, &midi, HostBlockInfo{});
}

TEST(MainWindowStatusLine, AModeInProgressKeepsTheTimersLineOffUntilItEnds)
{
    testing::TempDataFolder data;
    const juce::File wav = testing::MakeWav(data.Folder(), "long.wav", 110.0, 6.0);
    const dsp::ControlId control = FirstModulatableControl();
    ASSERT_NE(control, dsp::kNoControl);

    juce::MidiKeyboardState keys;
    auto audio = std::make_unique<KestruneAudio>(keys, true);
    audio->Prepare(48000.0, 256);

    struct Row {
        const char* mode;
        std::function<void(MainComponent&)> begin;
        std::function<void(MainComponent&)> end;
    };
    const Row rows[] = {
        {"learning", [&](MainComponent& m) { m.BeginLearn(wav); }, [](MainComponent& m) { m.CancelLearn(); }},
        {"MIDI learn", [&](MainComponent& m) { m.ArmMidiLearn(control); },
         [&](MainComponent&) { SendController(*audio, 74); }},
        {"expression draft", [&](MainComponent& m) { m.OpenExpressionDraft(control, -1, ""); },
         [&](MainComponent& m) { m.ClearModulation(control); }},
        {"layout editing", [](MainComponent& m) { m.SetElementLayoutEditing(true); },
         [](MainComponent& m) { m.SetElementLayoutEditing(false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        QuietWindow window(audio.get());
        auto& main = window.Main();
        window.Tick();
        ASSERT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();

        row.begin(main);
        const juce::String modeText = main.StatusText();
        EXPECT_FALSE(modeText.startsWith("OUTPUT / ")) << modeText;
        EXPECT_EQ(main.StatusHoldTicks(), 0) << "the mode's own text has no hold";
        window.Tick(200);
        EXPECT_EQ(main.StatusText(), modeText);

        // A held message of another command still shows and runs out, and the mode's block then keeps it.
        main.ShowStatus("ANOTHER COMMAND", 5);
        window.Tick(6);
        EXPECT_EQ(main.StatusHoldTicks(), 0);
        EXPECT_EQ(main.StatusText(), "ANOTHER COMMAND");

        row.end(main);
        window.Tick(160); // past whatever hold the end of the mode shows
        EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
    }
    audio->Stop();
}

// The plug-in's host replacing the session drops a learn in flight and an open draft, so neither
// keeps the line once the host's sound is shown.
TEST(MainWindowStatusLine, AHostReplacingTheSessionEndsLearningAndTheDraft)
{
    testing::TempDataFolder data;
    const juce::File wav = testing::MakeWav(data.Folder(), "long.wav", 110.0, 6.0);
    const dsp::ControlId control = FirstModulatableControl();

    struct Row {
        const char* mode;
        std::function<void(MainComponent&)> begin;
    };
    const Row rows[] = {
        {"learning", [&](MainComponent& m) { m.BeginLearn(wav); }},
        {"expression draft", [&](MainComponent& m) { m.OpenExpressionDraft(control, -1, ""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        juce::MidiKeyboardState keys;
        auto audio = std::make_unique<KestruneAudio>(keys, true);
        test::FakeBridge bridge;
        bridge.host->state.hostTempoSync = false;
        {
            QuietWindow window(audio.get(), &bridge);
            auto& main = window.Main();
            window.Tick();
            row.begin(main);
            window.Tick(10);
            ASSERT_FALSE(main.StatusText().startsWith("HOST / ")) << main.StatusText();

            plugin::HostState replaced = bridge.host->state;
            replaced.name = "FROM THE HOST";
            bridge.HostLoad(replaced);
            window.Tick(2);
            EXPECT_FALSE(main.DropZone().IsLearning());
            EXPECT_EQ(main.StatusText(), "HOST / MANUAL TEMPO   VOICES 0/8");
        }
    }
}

TEST(MainWindowStatusLine, EditLayoutTogglesLayoutEditingAndItsStatus)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* button = testing::FindButtonByText(main, "EDIT LAYOUT");
    ASSERT_NE(button, nullptr);

    button->triggerClick();
    testing::PumpMessages(10);
    EXPECT_TRUE(main.IsLayoutEditing());
    EXPECT_TRUE(button->getToggleState());
    EXPECT_EQ(main.StatusText(), "EDIT LAYOUT / SELECT AREA, GROUP, LABEL OR DELETE / ALT SELECTS ONE MEMBER");

    button->triggerClick();
    testing::PumpMessages(10);
    EXPECT_FALSE(main.IsLayoutEditing());
    EXPECT_FALSE(button->getToggleState());
    EXPECT_EQ(main.StatusText(), "LAYOUT LOCKED");
    window.Tick(45);
    EXPECT_EQ(main.StatusText(), "LAYOUT LOCKED");
    window.Tick();
    EXPECT_TRUE(main.StatusText().startsWith("OUTPUT / ")) << main.StatusText();
}

} // namespace
} // namespace kestrune::desktop
