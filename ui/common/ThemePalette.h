#pragma once
#include "ui/common/SurfaceTheme.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrune::desktop {

// The eight colours of a theme. Painters read it at paint time and keep none of it.
struct ThemePalette {
    juce::Colour background;
    juce::Colour surface;
    juce::Colour control;
    juce::Colour outline;
    juce::Colour text;
    juce::Colour mutedText;
    juce::Colour accent;
    juce::Colour accent2;
};

ThemePalette ThemePaletteFor(SurfaceTheme theme); // unknown values give graphite
ThemePalette CurrentThemePalette();

// One of six accents that tell sources, sections and lanes apart; the index wraps modulo 6.
juce::Colour AccentColour(unsigned index);
juce::Colour WarningColour(); // error and hint texts

// A colour of another theme's palette or of the older fixed palette, as the current theme
// shows it, with its alpha kept; any other colour comes back unchanged.
juce::Colour ThemeRemap(juce::Colour colour);

} // namespace kestrune::desktop
