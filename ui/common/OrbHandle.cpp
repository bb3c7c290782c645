/*
 * Paints the handle back to front, each later layer covering part of the one before it. A single
 * factor, taken from the active flag and the intensity, scales the alpha of every layer, so the
 * handle dims and brightens as a whole.
 */
#include "ui/common/OrbHandle.h"

#include "ui/common/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {

void DrawOrbHandle(juce::Graphics& g, juce::Point<float> centre, float radius, SurfaceTheme theme, float intensity,
                   bool active, float glowLimit, std::optional<juce::Colour> tint)
{
    // The negated comparison also turns away a NaN radius, which `radius < 2.0f` would let
    // through.
    if (!(radius >= 2.0f) || !std::isfinite(radius) || !centre.isFinite() || !std::isfinite(intensity))
        return;
    // Active handles run from 0.9 at intensity 0 to 1.0 at intensity 1; inactive ones stay at
    // 0.24.
    const float e = active ? 0.9f + 0.1f * std::clamp(intensity, 0.0f, 1.0f) : 0.24f;
    const auto glowColour = tint.value_or(ThemePaletteFor(theme).accent2);
    const float cx = centre.x, cy = centre.y, r = radius;

    // The intensity is not clamped here: at radius 10 the glow reaches 24 at intensity 0 and 33 at
    // intensity 1.
    float glow = (0.9f * intensity + 2.4f) * r;
    if (glowLimit > 0.0f)
        glow = std::min(glow, glowLimit);
    if (glow > 0.0f) {
        g.setGradientFill(juce::ColourGradient(glowColour.withAlpha(0.48f * e), cx, cy, glowColour.withAlpha(0.0f),
                                               cx + glow, cy, true));
        g.fillEllipse(juce::Rectangle<float>(2 * glow, 2 * glow).withCentre(centre));
    }

    const auto bodyColour = [&](juce::uint32 argb) {
        juce::Colour c(argb);
        // Only the hue comes from the tint; the fixed shades keep their saturation and brightness,
        // and with them the shading.
        if (tint)
            c = c.withHue(tint->getHue());
        return c.withMultipliedAlpha(e);
    };
    const auto circle = juce::Rectangle<float>(2 * r, 2 * r).withCentre(centre);
    juce::ColourGradient body(bodyColour(0xFF486278u), cx - 0.5f * r, cy - 0.8f * r, bodyColour(0xFF020C15u),
                              cx + 0.7f * r, cy + r, false);
    body.addColour(0.47, bodyColour(0xFF122C42u));
    g.setGradientFill(body);
    g.fillEllipse(circle);

    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.94f * e), cx - r, cy - r,
                                           glowColour.withAlpha(0.92f * e), cx + r, cy + r, false));
    g.drawEllipse(circle, intensity > 0.5f ? 1.55f : 1.25f);

    // Below radius 5 the diamond stops shrinking.
    const float d = std::max(0.3f * r, 1.5f);
    juce::Path diamond;
    diamond.startNewSubPath(cx, cy - d);
    diamond.lineTo(cx + 0.73f * d, cy);
    diamond.lineTo(cx, cy + d);
    diamond.lineTo(cx - 0.73f * d, cy);
    diamond.closeSubPath();
    g.setColour(juce::Colours::white.withAlpha(e));
    g.fillPath(diamond);
}

} // namespace kestrune::desktop
