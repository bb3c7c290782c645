#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// Writes the current palette into the 39 colour ids a look-and-feel draws with.
void ApplyThemeColours(juce::LookAndFeel_V4& lookAndFeel);

// Recolours `component` and its whole subtree with a section's accent; children get the neutral
// colours unless their own "kestruneSourceAccent" or "kestruneSharedAccent" names an accent.
void ApplyAccentColours(juce::Component& component, juce::Colour accent);

} // namespace kestrune::desktop
