#pragma once
#include "ui/common/SurfaceTheme.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace kestrune::desktop {

// The round, glowing handle that sits on bodies and ribbons: a glow of up to `glowLimit` (when
// positive), a shaded body, a ring and a centre diamond. Nothing below radius 2. `tint` gives the
// glow and the body its hue (default the theme's accent2).
void DrawOrbHandle(juce::Graphics& g, juce::Point<float> centre, float radius, SurfaceTheme theme, float intensity,
                   bool active, float glowLimit, std::optional<juce::Colour> tint = std::nullopt);

} // namespace kestrune::desktop
