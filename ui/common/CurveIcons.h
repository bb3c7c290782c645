#pragma once
#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace kestrune::desktop {

// One command of a compiled-in icon: an ASCII operation ('M', 'L', 'Q', 'C', 'Z') and up to three
// points; unused coordinates are 0. 28 bytes, as the icon tables are laid out.
struct IconCommand {
    std::int32_t op;
    float x1, y1, x2, y2, x3, y3;
};
static_assert(sizeof(IconCommand) == 28);

// The path of an icon table; `maxSubpaths` > 0 stops before the subpath after that many.
juce::Path BuildIconPath(const IconCommand* table, int entryCount, bool evenOdd, int maxSubpaths);

// The faceted handle of a draggable curve point, `size` across (at least 6).
void DrawCurveHandle(juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, bool selected,
                     bool focused);

// `curve` stroked with a translucent band of `depth` (1..12) hanging below it, clipped to `area`.
void PaintCurveWithFill(juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> area, juce::Colour colour,
                        float depth);

} // namespace kestrune::desktop
