#pragma once
// The per-pixel half of the sculpture drawing, shared by the body painter and its tests.
#include "ui/common/SculptureBody.h"

namespace kestrune::desktop {

struct ShadedPixel {
    float red, green, blue, alpha; // each 0..1, not premultiplied
};

// The colour of one texture pixel at `x` (0..1 along the body) and `v` (-1 top edge .. 1 bottom
// edge), `slope` the body's local tilt in texture pixels.
ShadedPixel ShadeSculpturePixel(float x, float v, float slope, SculptureStyle style, bool silver);

// Brings `cache.texture` up to date for the outline at `width` x `height` pixels; unchanged
// arguments keep the texture that is there.
void RenderSculptureTexture(SculptureRenderCache& cache, std::span<const juce::Point<float>> points, int width,
                            int height, SurfaceTheme theme, SculptureStyle style);

// The process's render counters, written by the painters.
SculptureRenderCounts& SculptureRenderCounters();

} // namespace kestrune::desktop
