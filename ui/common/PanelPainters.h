#pragma once
#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// The textured background of the main window and of the large panels.
void PaintPanelBackground(juce::Graphics& g, juce::Rectangle<float> area);
// The rounded frame panels draw around themselves: body gradient, outline and a top highlight.
void PaintPanelFrame(juce::Graphics& g, juce::Rectangle<float> area);
// The frame's corner radius for an area of height `height` (before its half-pixel inset).
float PanelFrameRadius(float height);

} // namespace kestrune::desktop
