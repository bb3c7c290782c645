#pragma once
#include "ui/common/SurfaceTheme.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <span>

namespace kestrune::desktop {

// How a body is shaded: woven canvas strands, or the sculpture of a source kind.
enum class SculptureStyle : std::uint8_t { Woven = 0, Wave = 1, Operator = 2, Partials = 3 };

// What one drawn body keeps between paints; its owner holds one per body. Only Woven bodies keep
// the rendered `body` image; every style keeps its shaded `texture`.
struct SculptureRenderCache {
    juce::Image texture;
    std::uint64_t textureKey = 0;
    int textureWidth = 0, textureHeight = 0;
    juce::Image body;
    std::uint64_t bodyKey = 0;
    int bodyPixelWidth = 0, bodyPixelHeight = 0;
    std::uint64_t bodySettingsKey = 0;
};

// A key of the outline (points quantised to 1/16384), the theme, the style and a size in pixels.
std::uint64_t HashSculptureShape(std::span<const juce::Point<float>> points, SurfaceTheme theme,
                                 SculptureStyle style, int width, int height);

// Renders a closed outline (unit coordinates of `area`: the top edge left to right, then the bottom
// edge right to left) as a shaded, grained, lit body with a soft shadow and a light spot of
// strength `highlight` at `highlightX`. Draws nothing with fewer than 32 points, an area under
// 4 x 4 pixels or a point that is not finite. `opacity` and a disabled body (0.3) scale its alpha;
// `skipCache` renders straight into `g`; `tint` colours the light (default the theme's accent2).
void DrawSculptureBody(juce::Graphics& g, std::span<const juce::Point<float>> points, juce::Rectangle<float> area,
                       SurfaceTheme theme, SculptureStyle style, float highlight, float highlightX,
                       SculptureRenderCache& cache, bool enabled, bool reducedDetail, float opacity, bool skipCache,
                       std::optional<juce::Colour> tint = std::nullopt);

// How many body images and textures the process has rendered: what the caches save shows here.
struct SculptureRenderCounts {
    std::uint64_t bodies = 0;
    std::uint64_t textures = 0;
};
SculptureRenderCounts SculptureRenderCountsSoFar();

} // namespace kestrune::desktop
