#pragma once
#include <juce_core/juce_core.h>

#include <map>

namespace kestrune::desktop {

// The stored geometry of one layout element. Ordinary reading: x and y are offsets from the
// element's source position in fractions of its layout parent's width and height, w and h
// factors of its source size. Source-relative reading (elements with "layoutComponent"): x and w
// are fractions of the parent's width, y is pixels below "layoutSourceOriginY", h is pixels.
struct LayoutAdjustment {
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 1.0f;
    bool sourceRelative = false;
    int compositionVersion = 0; // the composition version the adjustment was made under
};

inline bool operator==(const LayoutAdjustment& a, const LayoutAdjustment& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.sourceRelative == b.sourceRelative &&
           a.compositionVersion == b.compositionVersion;
}

// Adjustments by layout path, in code point order of the paths.
using LayoutAdjustments = std::map<juce::String, LayoutAdjustment>;

} // namespace kestrune::desktop
