#pragma once
#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// The glyph of a source kind: 1 for FM, 2 for additive, 0 (the wave) for every other kind.
int SourceGlyphKind(int sourceKind);

// The tiny symbol of a source kind in `area`: glyph 0 a wave, 1 an operator graph, 2 partial
// bars; other values draw nothing.
void DrawSourceGlyph(juce::Graphics& g, juce::Rectangle<float> area, int glyph, juce::Colour colour);

} // namespace kestrune::desktop
