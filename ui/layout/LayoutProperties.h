#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

namespace kestrune::desktop {

// What kind of layout element a panel declares a component to be.
struct LayoutElementSpec {
    int kind = 0; // 0 control or plain item, 1 palette strip, 2 layout label, 3 box
    juce::String name; // display name; empty keeps the component's own name
    int minWidth = 0;
    int minHeight = 0;
    bool palette = false;
};

// Gives a control and its captions one layout unit, so the layout editor moves them together.
// The control keeps a unit it already has; captions also get the caption minimum size.
void MarkLayoutControlUnit(juce::Component& control, std::span<juce::Component* const> captions);

// Declares the component a layout element of the given kind and minimum size.
void SetLayoutElement(juce::Component& component, const LayoutElementSpec& element);

} // namespace kestrune::desktop
