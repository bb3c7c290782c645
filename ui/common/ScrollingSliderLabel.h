#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The value text box of every slider the look-and-feel builds: the mouse wheel over it turns its
// slider, screen readers see only the slider, and on a rack knob a press near the knob but off
// the digits goes to the knob.
class ScrollingSliderLabel : public juce::Label {
public:
    // It repaints as the pointer comes and goes: its field frame shows while it is hovered.
    ScrollingSliderLabel() : juce::Label({}, {}) { setRepaintsOnMouseActivity(true); }

    bool hitTest(int x, int y) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

} // namespace kestrune::desktop
