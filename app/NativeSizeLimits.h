#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// Tells the window system a top-level window's size limits once more. JUCE 7.0.5 on X11 writes
// the limits into WM_NORMAL_HINTS and at once overwrites that property with the position and size
// alone whenever it moves a window, so a window manager (or a desktop without one) sees no
// limits until some later event makes JUCE write them again. Call after the window is placed.
void PublishSizeLimits(juce::Component& window, int minWidth, int minHeight, int maxWidth, int maxHeight);

} // namespace kestrune::desktop
