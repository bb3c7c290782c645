/*
 * Paints the morph slider's ribbon and its endpoint buttons. Both painters keep no state: theme
 * colours are fetched on each call, and the caller passes in geometry and interaction flags.
 * Layers go from back to front, so the order of the drawing calls matters. A disabled control is
 * mainly shown by one opacity factor of 0.4 multiplied into the layers.
 */
#include "ui/common/MorphPainters.h"

#include "ui/common/LookAndFeelSupport.h"
#include "ui/common/OrbHandle.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {

using namespace look;

// thumbX is a pixel position in the same coordinates as `area`. The ribbon reaches up to 10 pixels
// past the left and right of `area`, so the caller must leave that margin for it to show in full.
void DrawMorphRibbon(juce::Graphics& g, juce::Rectangle<float> area, float thumbX, bool hovered, bool focused,
                     bool enabled, bool preview)
{
    // Written as negated comparisons so that NaN sizes are turned away as well.
    if (!(area.getWidth() >= 12.0f) || !(area.getHeight() >= 12.0f))
        return;
    const auto p = Palette();
    const bool dark = DarkTheme();
    const float x = area.getX(), w = area.getWidth(), h = area.getHeight();
    const float cy = area.getCentreY();
    // A non-finite thumb position falls back to the left end, which keeps NaN out of the paths
    // below.
    const float k = std::clamp(std::isfinite(thumbX) ? thumbX : x, x, x + w);
    const float a = enabled ? 1.0f : 0.4f;
    const juce::Colour ink(dark ? 0xFFE6F1F7u : 0xFF627888u), shade(dark ? 0xFF070D13u : 0xFFB8C4CDu);

    g.setColour(juce::Colours::black.withAlpha((dark ? 0.23f : 0.07f) * a));
    g.fillRoundedRectangle(x - 9.0f, cy - 6.0f, w + 18.0f, 18.0f, 10.0f);
    g.setGradientFill(juce::ColourGradient(shade.withAlpha(a), x, cy - 8.0f, p.control.withAlpha(a), x, cy + 8.0f, false));
    g.fillRoundedRectangle(x - 8.0f, cy - 8.0f, w + 16.0f, 16.0f, 8.0f);
    g.setColour(ink.withAlpha(0.16f * a));
    g.drawRoundedRectangle(x - 7.5f, cy - 7.5f, w + 15.0f, 15.0f, 8.0f, 1.0f);

    // The wave: 81 points along the top, the same points back along the bottom.
    const auto swell = [k](float px) {
        // A bell curve centred on the thumb: 1 at the thumb, about 0.61 at 42 pixels away and 0.14
        // at 84. The wave's top edge thus rises from 1 to 5.6 pixels above the centre line.
        const float z = (px - k) / 42.0f;
        return std::exp(-z * z / 2.0f);
    };
    juce::Path wave;
    for (int i = 0; i <= 80; ++i) {
        const float px = x + static_cast<float>(i) * w / 80.0f;
        const juce::Point<float> top(px, cy - 1.0f - 4.6f * swell(px));
        if (i == 0)
            wave.startNewSubPath(top);
        else
            wave.lineTo(top);
    }
    // Going back from right to left makes one closed outline; running left to right again would
    // make it cross itself.
    for (int i = 80; i >= 0; --i) {
        const float px = x + static_cast<float>(i) * w / 80.0f;
        wave.lineTo(px, cy + 1.3f + 2.5f * swell(px));
    }
    wave.closeSubPath();
    juce::ColourGradient waveFill(ink.withAlpha(0.74f * a), x, cy - 6.0f, shade.withAlpha(0.95f * a), x, cy + 5.0f,
                                  false);
    // The stops are fractions of the 11 pixels from cy - 6 to cy + 5, so 0.39 falls about 1.7
    // above the centre line and 0.65 about 1.2 below it.
    waveFill.addColour(0.39, ink.withAlpha(0.96f * a));
    waveFill.addColour(0.65, p.accent2.withAlpha((preview ? 0.15f : 0.31f) * a));
    g.setGradientFill(waveFill);
    g.fillPath(wave);

    for (const float f : {0.25f, 0.5f, 0.75f}) {
        const bool middle = f == 0.5f;
        g.setColour(p.text.withAlpha((middle ? 0.3f : 0.16f) * a));
        g.drawLine(x + f * w, cy + 10.0f, x + f * w, cy + 10.0f + (middle ? 4.0f : 2.3f), 1.0f);
    }

    // The line is cut off at the ribbon's left end but its gradient is not: with the thumb 26
    // pixels in, the trail begins at half its final opacity instead of being squeezed.
    const float trailStart = std::max(k - 52.0f, x);
    g.setGradientFill(juce::ColourGradient(p.accent2.withAlpha(0.0f), k - 52.0f, cy,
                                           p.accent2.withAlpha((hovered ? 0.75f : 0.35f) * a), k, cy, false));
    g.drawLine(trailStart, cy, k, cy, 1.3f);

    // The first state that holds decides: hover outranks focus, and focus outranks preview.
    const float intensity = hovered ? 1.0f : focused ? 0.65f : preview ? 0.05f : 0.25f;
    // The handle's sizes follow the height within limits: 40 pixels give 14.4 and 19.5.
    DrawOrbHandle(g, {k, cy}, std::clamp(0.36f * h, 9.0f, 17.0f), CurrentSurfaceTheme(), intensity, enabled,
                  std::min(0.49f * h, 19.5f));

    if (focused) {
        g.setColour(p.accent2.withAlpha(0.75f * a));
        g.drawRoundedRectangle(x - 10.0f, cy - 10.0f, w + 20.0f, 20.0f, 10.0f, 1.0f);
    }
}

void DrawMorphEndpoint(juce::Graphics& g, juce::Rectangle<float> area, bool on, bool highlighted, bool down,
                       bool focused, bool enabled)
{
    const auto p = Palette();
    const bool dark = DarkTheme();
    // The 1-pixel margin means an area 2 pixels or less on a side paints nothing.
    const auto b = area.reduced(1.0f);
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;
    const float a = enabled ? 1.0f : 0.4f;
    const float c = std::min(0.3f * b.getHeight(), 13.0f);

    g.setColour(juce::Colours::black.withAlpha((dark ? 0.2f : 0.06f) * a));
    g.fillRoundedRectangle(b.translated(0.0f, 2.0f), c);
    // Pressed outranks highlighted, so a button held under the mouse looks flatter than a hovered
    // one.
    const float lift = down ? 0.02f : highlighted ? 0.2f : 0.1f;
    g.setGradientFill(juce::ColourGradient(p.control.brighter(lift).withAlpha(a), b.getTopLeft(), p.surface.withAlpha(a),
                                           b.getBottomRight(), false));
    g.fillRoundedRectangle(b, c);

    // Being on decides the colour before focus does, but focus still thickens the line, so both
    // states stay readable together.
    const auto outline = on ? p.accent2.withAlpha(0.65f * a)
                            : focused ? p.accent2.withAlpha(0.22f * a) : p.text.withAlpha(0.22f * a);
    g.setColour(outline);
    g.drawRoundedRectangle(b.reduced(0.5f), c, focused ? 1.5f : 1.0f);

    g.setColour(p.text.withAlpha((dark ? 0.18f : 0.12f) * a));
    // The highlight starts and ends one corner radius in, so it does not run past the rounded
    // corners.
    g.drawHorizontalLine(static_cast<int>(b.getY() + 2.0f), b.getX() + c, b.getRight() - c);

    // A second sign of the on state, besides the outline: a 16-pixel bar centred near the bottom
    // edge.
    if (on) {
        g.setColour(p.accent2.withAlpha(0.85f * a));
        g.fillRoundedRectangle(b.getCentreX() - 8.0f, b.getBottom() - 5.0f, 16.0f, 2.0f, 1.0f);
    }
}

} // namespace kestrune::desktop
