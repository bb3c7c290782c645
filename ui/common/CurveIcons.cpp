/*
 * Builds vector paths from compact command tables and paints the handles and filled curves of
 * curve displays. The handle's three tables are turned into paths once, on first use, and
 * afterwards only scaled and moved to each handle's place. Curves are flattened into short lines,
 * from which the band beneath them is assembled.
 */
#include "ui/common/CurveIcons.h"

#include <cmath>
#include <iterator>

namespace kestrune::desktop {
namespace {

// The handle's three icons, in a unit square centred on the origin.
constexpr IconCommand kHandleBody[] = {
    {'M', -0.5f, -0.24f, 0, 0, 0, 0}, {'Q', -0.5f, -0.5f, -0.19f, -0.5f, 0, 0}, {'L', 0.39f, -0.31f, 0, 0, 0, 0},
    {'Q', 0.5f, -0.23f, 0.5f, 0.06f, 0, 0}, {'L', 0.28f, 0.5f, 0, 0, 0, 0}, {'L', -0.29f, 0.3f, 0, 0, 0, 0},
    {'Z', 0, 0, 0, 0, 0, 0},
};
// Shares three corners with the body, (-0.5, -0.24), (0.28, 0.5) and (-0.29, 0.3), so both shapes
// must be changed together.
constexpr IconCommand kHandleFacet[] = {
    {'M', -0.5f, -0.24f, 0, 0, 0, 0}, {'L', 0.22f, -0.04f, 0, 0, 0, 0}, {'L', 0.28f, 0.5f, 0, 0, 0, 0},
    {'L', -0.29f, 0.3f, 0, 0, 0, 0},  {'Z', 0, 0, 0, 0, 0, 0},
};
constexpr IconCommand kHandleLine[] = {{'M', 0.0f, -0.28f, 0, 0, 0, 0}, {'L', 0.0f, 0.28f, 0, 0, 0, 0}};

// The cached path belongs to the table length N, not to the table itself. The lengths here are 7,
// 5 and 2, so each table has its own path; tables passed here must keep differing in length.
template <std::size_t N>
const juce::Path& StaticIcon(const IconCommand (&table)[N])
{
    static const juce::Path path = BuildIconPath(table, static_cast<int>(N), false, 0);
    return path;
}

const juce::Colour kHandleLight{0xFFD9DDE1}; // fixed, not translated by the theme

} // namespace

juce::Path BuildIconPath(const IconCommand* table, int entryCount, bool evenOdd, int maxSubpaths)
{
    juce::Path path;
    path.setUsingNonZeroWinding(!evenOdd);
    int subpaths = 0;
    for (int i = 0; i < entryCount; ++i) {
        const auto& c = table[i];
        switch (c.op) {
        case 'M':
            // A limit of 0 means none. With a limit of 1, the second 'M' ends the build and the
            // first subpath is returned complete.
            if (maxSubpaths != 0 && subpaths == maxSubpaths)
                return path;
            ++subpaths;
            path.startNewSubPath(c.x1, c.y1);
            break;
        case 'L': path.lineTo(c.x1, c.y1); break;
        case 'Q': path.quadraticTo(c.x1, c.y1, c.x2, c.y2); break;
        case 'C': path.cubicTo(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3); break;
        case 'Z': path.closeSubPath(); break;
        // Unknown operations are skipped without ending the path.
        default: break;
        }
    }
    return path;
}

void DrawCurveHandle(juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, bool selected,
                     bool focused)
{
    // NaN and infinite sizes are dropped before they can reach the transform.
    if (!std::isfinite(size) || size <= 0.0f)
        return;
    size = std::max(size, 6.0f);
    const juce::Rectangle<float> box(centre.x - size / 2.0f, centre.y - size / 2.0f, size, size);
    // Scaling comes before moving: at size 10 the table's 0.5 lands 5 pixels from the centre.
    const auto transform = juce::AffineTransform::scale(size).translated(centre);

    g.setGradientFill(juce::ColourGradient(colour.brighter(selected ? 0.22f : 0.12f), box.getTopLeft(),
                                           colour.darker(0.52f), box.getBottomRight(), false));
    g.fillPath(StaticIcon(kHandleBody), transform);

    g.setColour(colour.darker(0.5f));
    g.fillPath(StaticIcon(kHandleFacet), transform);

    g.setColour(kHandleLight.withMultipliedAlpha(colour.getFloatAlpha()));
    // The transform applies to the line's points before stroking, so the thickness stays 1.6 or 2
    // pixels at any handle size.
    g.strokePath(StaticIcon(kHandleLine),
                 juce::PathStrokeType(selected ? 2.0f : 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                 transform);

    if (focused) {
        g.setColour(kHandleLight);
        g.drawRoundedRectangle(box.expanded(3.0f), 4.0f, 1.5f);
    }
}

void PaintCurveWithFill(juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> area, juce::Colour colour,
                        float depth)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || curve.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(area.toNearestInt());
    const float d = std::isnan(depth) ? 1.0f : juce::jlimit(1.0f, 12.0f, depth); // NaN would poison the band

    juce::Path band;
    // Each flattened line becomes its own quad, reaching `d` pixels down. Closing lines are left
    // out, so no band hangs from the edge that joins a subpath's end to its start.
    for (juce::PathFlatteningIterator it(curve, {}, 0.45f); it.next();) {
        if (it.closesSubPath)
            continue;
        band.startNewSubPath(it.x1, it.y1);
        band.lineTo(it.x2, it.y2);
        band.lineTo(it.x2, it.y2 + d);
        band.lineTo(it.x1, it.y1 + d);
        band.closeSubPath();
    }
    g.setGradientFill(juce::ColourGradient(colour.withMultipliedAlpha(0.58f), area.getTopLeft(),
                                           colour.darker(0.55f).withMultipliedAlpha(0.28f), area.getBottomRight(),
                                           false));
    // One fill for all quads lays the translucent gradient in a single pass; filling them
    // separately would darken any overlaps. The curve is stroked afterwards to stay on top.
    g.fillPath(band);

    g.setColour(colour);
    g.strokePath(curve, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace kestrune::desktop
