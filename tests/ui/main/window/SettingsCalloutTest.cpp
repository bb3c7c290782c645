// The audio and MIDI settings callouts of the standalone window on a real display: one at a time,
// the audio panel's device choices, the MIDI panel's CANCEL LEARN, and dismissing.
#include "host/KestruneAudio.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "ui/main/MidiSettingsPanel.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

TEST(SettingsCallout, ThePanelsCallbacksDoNothingOnceTheWindowIsGone)
{
    std::function<void()> cancel;
    std::function<void(dsp::ControlId)> learn;
    {
        testing::QuietWindow window;
        window.Main().ShowMidiSettings();
        auto* panel = dynamic_cast<MidiSettingsPanel*>(window.Main().SettingsPanel());
        ASSERT_NE(panel, nullptr);
        cancel = panel->onCancelLearn;
        learn = panel->onLearnControl;
    }
    ASSERT_TRUE(cancel && learn);
    cancel();
    learn(9);
    SUCCEED();
}

TEST(SettingsCallout, OnePanelAtATimeAndTheMidiPanelCancelsLearn)
{
    testing::QuietWindow window;
    auto& main = window.Main();

    main.ShowAudioOptions();
    testing::PumpMessages(100);
    ASSERT_NE(main.SettingsPanel(), nullptr);
    juce::Component::SafePointer<juce::Component> audioPanel(main.SettingsPanel());
    juce::Component::SafePointer<juce::CallOutBox> audioCallout(main.SettingsCallout());
    EXPECT_EQ(audioPanel->getComponentID(), "audio-settings");
    EXPECT_EQ(audioPanel->getWidth(), 480);
    EXPECT_EQ(audioPanel->getHeight(), 430);
    EXPECT_TRUE(audioCallout->isShowing());
    EXPECT_TRUE(audioCallout->isOnDesktop()) << "a window of its own";
    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*>(audioPanel->getChildComponent(0));
    ASSERT_NE(selector, nullptr);
    // The selector spans the panel; JUCE's selector then sizes its own height to the rows it shows.
    EXPECT_EQ(selector->getPosition(), juce::Point<int>());
    EXPECT_EQ(selector->getWidth(), 480);

    main.ShowMidiSettings();
    EXPECT_EQ(audioPanel, nullptr) << "the audio panel goes before the MIDI panel shows";
    EXPECT_EQ(audioCallout, nullptr);
    testing::PumpMessages(100); // the replaced callout's end-of-modal callback must not close its successor
    ASSERT_NE(main.SettingsPanel(), nullptr);
    auto& midiPanel = *main.SettingsPanel();
    EXPECT_EQ(midiPanel.getComponentID(), "midi-settings");
    EXPECT_EQ(midiPanel.getWidth(), 560);
    EXPECT_EQ(midiPanel.getHeight(), 448);
    ASSERT_NE(main.SettingsCallout(), nullptr);
    EXPECT_TRUE(main.SettingsCallout()->isShowing());
    const auto picture = testing::ScreenShot(main.SettingsCallout()->getScreenBounds());
    ASSERT_TRUE(picture.isValid());
    EXPECT_TRUE(testing::SavePng(picture, "midi-settings-callout").existsAsFile());

    window.Tick();
    testing::FindAs<juce::Button>(midiPanel, "midi-cancel-learn")->onClick();
    EXPECT_EQ(main.StatusText(), "MIDI LEARN CANCELLED");
    EXPECT_EQ(main.StatusHoldTicks(), 60);
    EXPECT_EQ(main.MidiLearnTarget(), dsp::kNoControl);

    main.SettingsCallout()->dismiss();
    for (int i = 0; i < 20 && main.SettingsPanel() != nullptr; ++i)
        testing::PumpMessages(25);
    EXPECT_EQ(main.SettingsPanel(), nullptr);
    EXPECT_EQ(main.SettingsCallout(), nullptr);
}

} // namespace
} // namespace kestrune::desktop
