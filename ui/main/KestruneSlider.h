#pragma once
#include "model/ControlId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// A control slot of the inspector, or the A/B morph ribbon. The wheel never changes its value
// (wheel events pass on to the parent); while layout editing, clicks and drags arrange it.
class KestruneSlider : public juce::Slider {
public:
    KestruneSlider();
    ~KestruneSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    std::function<void(const juce::MouseEvent&)> onRightClick;
    std::function<void(juce::Point<int>)> onLayoutDrag; // mouse position in the parent's coordinates
    bool layoutEditing = false;
    juce::Label caption; // owned here, shown as a sibling in the slider's parent
    dsp::ControlId controlId = 0;
    bool inUse = false;
};

} // namespace kestrune::desktop
