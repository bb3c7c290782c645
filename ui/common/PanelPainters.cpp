/*
 * Paints two panel surfaces, each a gradient with fine lines over it. The background chooses
 * between two fixed colour sets by the current theme, while the frame takes its colours from the
 * theme's palette. Both draw nothing in an area without width or height.
 */
#include "ui/common/PanelPainters.h"

#include "ui/common/SurfaceTheme.h"
#include "ui/common/ThemePalette.h"

#include <algorithm>

namespace kestrune::desktop {

void PaintPanelBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const bool silver = CurrentSurfaceTheme() == SurfaceTheme::Silver;
    const juce::Colour topLeft(silver ? 0xFFDCE1E5u : 0xFF3A444Cu);
    const juce::Colour middle(silver ? 0xFFC0C8CEu : 0xFF2A3239u);
    const juce::Colour bottomRight(silver ? 0xFFADB7BFu : 0xFF1C2228u);

    juce::ColourGradient gradient(topLeft, area.getTopLeft(), bottomRight, area.getBottomRight(), false);
    gradient.addColour(0.42, middle);
    gradient.addColour(0.78, bottomRight.brighter(0.04f));
    g.setGradientFill(gradient);
    g.fillRect(area);

    const float bottom = area.getY() + area.getHeight();
    g.setColour(topLeft.withAlpha(0.018f));
    // Two faint line sets interleave, each repeating every 5 units: in an area starting at y 0 the
    // light lines fall on 3, 8, 13 and the dark ones on 5, 10, 15.
    for (float y = area.getY() + 3.0f; y < bottom; y += 5.0f)
        g.drawHorizontalLine(static_cast<int>(y), area.getX(), area.getRight());
    g.setColour(bottomRight.withAlpha(0.035f));
    for (float y = area.getY() + 5.0f; y < bottom; y += 5.0f)
        g.drawHorizontalLine(static_cast<int>(y), area.getX(), area.getRight());
}

// A height of 51 gives a radius of 6; from 101 upwards it stays at 12.
float PanelFrameRadius(float height) { return std::min(0.12f * std::max(height - 1.0f, 0.0f), 12.0f); }

void PaintPanelFrame(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const auto p = CurrentThemePalette();
    // The half-pixel inset keeps the outline inside the area, since its 0.8 stroke reaches 0.4 to
    // either side of the path.
    const float x = area.getX() + 0.5f, y = area.getY() + 0.5f;
    const float w = std::max(area.getWidth() - 1.0f, 0.0f), h = std::max(area.getHeight() - 1.0f, 0.0f);
    const float radius = PanelFrameRadius(area.getHeight());
    const juce::Rectangle<float> body(x, y, w, h);

    juce::ColourGradient fill(p.control.interpolatedWith(p.surface, 0.35f), x, y, p.surface, x, y + h, false);
    fill.addColour(0.28, p.surface.interpolatedWith(p.control, 0.16f));
    g.setGradientFill(fill);
    g.fillRoundedRectangle(body, radius);

    g.setColour(p.outline.withAlpha(0.6f));
    g.drawRoundedRectangle(body, radius, 0.8f);

    juce::ColourGradient highlight(p.text.withAlpha(0.13f), x, y, p.text.withAlpha(0.0f), x + w, y, false);
    g.setGradientFill(highlight);
    // Starts and ends where the corner curves do; at full width the line would stick out past the
    // rounding.
    g.drawHorizontalLine(juce::roundToInt(y + 1.0f), x + radius, x + w - radius);
}

} // namespace kestrune::desktop
