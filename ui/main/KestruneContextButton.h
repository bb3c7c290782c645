#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// A text button with a context action: a right-button press calls onRightClick and neither
// presses nor clicks the button.
class KestruneContextButton : public juce::TextButton {
public:
    using juce::TextButton::TextButton;
    ~KestruneContextButton() override;

    void mouseDown(const juce::MouseEvent& event) override;

    std::function<void()> onRightClick;
};

} // namespace kestrune::desktop
