/*
 * Reduces a source kind to one of three symbols and strokes it inside the given area. Positions
 * scale with the area, while line widths and node radii stay fixed.
 */
#include "ui/common/SourceGlyph.h"

namespace kestrune::desktop {

int SourceGlyphKind(int sourceKind) { return sourceKind == 1 || sourceKind == 2 ? sourceKind : 0; }

void DrawSourceGlyph(juce::Graphics& g, juce::Rectangle<float> area, int glyph, juce::Colour colour)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Maps fractions of the area to coordinates: (0.5, 0.5) in a 20 x 10 area at (4, 2) gives (14,
    // 7).
    const auto at = [&](float fx, float fy) { return juce::Point<float>(x + fx * w, y + fy * h); };
    switch (glyph) {
    case 0: {
        juce::Path wave;
        wave.startNewSubPath(at(0.0f, 0.55f));
        wave.cubicTo(at(0.18f, 0.1f), at(0.32f, 0.12f), at(0.45f, 0.55f));
        wave.cubicTo(at(0.62f, 0.95f), at(0.76f, 0.92f), at(1.0f, 0.38f));
        g.setColour(colour);
        g.strokePath(wave, juce::PathStrokeType(1.6f));
        break;
    }
    case 1: {
        const juce::Point<float> nodes[] = {at(0.22f, 0.2f), at(0.75f, 0.32f), at(0.3f, 0.8f), at(0.79f, 0.82f)};
        g.setColour(colour.withMultipliedAlpha(0.45f));
        // Three links chain the four nodes in array order; they are fainter and drawn first, so
        // the rings lie on top.
        for (int i = 0; i + 1 < 4; ++i)
            g.drawLine({nodes[i], nodes[i + 1]}, 1.0f);
        g.setColour(colour);
        for (int i = 0; i < 4; ++i) {
            const float radius = i == 1 ? 2.6f : 1.9f;
            g.drawEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(nodes[i]), 1.3f);
        }
        break;
    }
    case 2: {
        g.setColour(colour);
        for (int i = 0; i < 5; ++i) {
            // Bars stand on the bottom edge and grow to the right, from 0.25 to 0.81 of the
            // height.
            const float bx = x + w * (0.1f + 0.18f * static_cast<float>(i));
            const float bottom = y + h;
            g.drawLine(bx, bottom, bx, bottom - h * (0.25f + 0.14f * static_cast<float>(i)), 1.6f);
        }
        break;
    }
    default: break;
    }
}

} // namespace kestrune::desktop
