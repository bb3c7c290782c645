#pragma once
// The main window as tests drive it: a desktop window on the Xvfb screen holding one
// MainComponent at 1280 x 800, and a scripted clock advanced 30 ms per tick.
#include "ui/main/MainComponent.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/ScriptedUiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrune::desktop::testing {

class TestWindow : public juce::DocumentWindow {
public:
    explicit TestWindow(KestruneAudio* audio = nullptr, HostedBridge* bridge = nullptr)
        : juce::DocumentWindow("Kestrune", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar(false);
        setTitleBarHeight(0);
        setContentOwned(new MainComponent(audio, bridge), true);
        setTopLeftPosition(40, 40);
        setVisible(true);
        PumpMessages(50);
    }
    ~TestWindow() override { clearContentComponent(); }

    MainComponent& Main() { return *static_cast<MainComponent*>(getContentComponent()); }

    // One timer tick, 30 ms after the one before.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            services.AdvanceMs(30.0);
            Main().timerCallback();
        }
    }

    ScriptedUiServices services;
};

// Gives `component` the keyboard focus and waits until it has it.
inline bool GrabFocus(juce::Component& component)
{
    component.grabKeyboardFocus();
    for (int i = 0; i < 40 && !component.hasKeyboardFocus(false); ++i)
        PumpMessages(25);
    return component.hasKeyboardFocus(false);
}

} // namespace kestrune::desktop::testing
