#pragma once
#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// The A/B morph ribbon: a dark body with a wave that swells around the orb handle at `thumbX`.
// Nothing in an area under 12 x 12.
void DrawMorphRibbon(juce::Graphics& g, juce::Rectangle<float> area, float thumbX, bool hovered, bool focused,
                     bool enabled, bool preview);
// The body of an A or B endpoint button of the morph.
void DrawMorphEndpoint(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool highlighted, bool down,
                       bool focused, bool enabled);

} // namespace kestrune::desktop
