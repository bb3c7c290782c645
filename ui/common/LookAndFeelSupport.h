#pragma once
// Small shared pieces of the look-and-feel's painters.
#include "ui/common/SurfaceTheme.h"
#include "ui/common/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace kestrune::desktop::look {

inline ThemePalette Palette() { return ThemePaletteFor(CurrentSurfaceTheme()); }
inline bool DarkTheme() { return CurrentSurfaceTheme() != SurfaceTheme::Silver; }

inline bool Flag(const juce::Component& c, const juce::Identifier& key)
{
    return static_cast<bool>(c.getProperties().getWithDefault(key, false));
}
inline bool Focused(const juce::Component& c) { return c.hasKeyboardFocus(true); }
inline bool Hovered(const juce::Component& c) { return c.isMouseOverOrDragging(false); }

// A component colour as the current theme shows it.
inline juce::Colour Themed(const juce::Component& c, int colourId, bool inherit = false)
{
    return ThemeRemap(c.findColour(colourId, inherit));
}

// Strokes with curved joints and rounded ends, as every line of these painters is drawn.
inline void StrokeRounded(juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The text height of buttons `height` tall.
inline float ButtonFontHeight(float height) { return std::clamp(0.34f * height, 11.0f, 13.0f); }

inline void FillDisc(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
}

} // namespace kestrune::desktop::look
