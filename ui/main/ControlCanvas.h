#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The inspector's content: its owner paints the group frames through onPaint.
class ControlCanvas : public juce::Component {
public:
    ~ControlCanvas() override = default;

    void paint(juce::Graphics& g) override
    {
        if (onPaint)
            onPaint(g);
    }

    std::function<void(juce::Graphics&)> onPaint;
};

} // namespace kestrune::desktop
