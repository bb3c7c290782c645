#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// Tells the window system a top-level window's size limits once more. JUCE 7.0.5 on X11 writes
// the limits into WM_NORMAL_HINTS and at once overwrites that property with the position and size
// alone whenever it moves a window (a new window's first paint moves it too), so a window manager
// sees no limits until some later event makes JUCE write them again. From this call on, the limits are
// written again after every move or resize of the window, for as long as it exists.
void KeepSizeLimitsPublished(juce::Component& window, int minWidth, int minHeight, int maxWidth, int maxHeight);

} // namespace kestrune::desktop
