#pragma once
#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// The editor's font: the default typeface (embedded DejaVu Sans through the look-and-feel) at
// `height` with `styleFlags` (juce::Font::FontStyleFlags).
juce::Font UiFont(float height, int styleFlags = juce::Font::plain);
juce::Font MakeUiFont(float height, int styleFlags = juce::Font::plain);

// DejaVu Sans compiled into the program, regular or bold; built once, kept for the process.
juce::Typeface::Ptr EmbeddedTypeface(bool bold);

} // namespace kestrune::desktop
