#include "app/NativeSizeLimits.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace kestrune::desktop {

void PublishSizeLimits(juce::Component& window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
#if JUCE_LINUX
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    const auto handle = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    // A connection of its own: properties live in the server, whoever writes them.
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || handle == 0) {
        if (display != nullptr)
            XCloseDisplay(display);
        return;
    }
    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        XGetWMNormalHints(display, handle, hints, &supplied); // keeps the position and size JUCE wrote
        const double scale = peer->getPlatformScaleFactor();
        hints->min_width = juce::roundToInt(minWidth * scale);
        hints->min_height = juce::roundToInt(minHeight * scale);
        hints->max_width = juce::roundToInt(maxWidth * scale);
        hints->max_height = juce::roundToInt(maxHeight * scale);
        hints->flags |= PMinSize | PMaxSize;
        XSetWMNormalHints(display, handle, hints);
        XFree(hints);
    }
    XSync(display, False);
    XCloseDisplay(display);
#else
    juce::ignoreUnused(window, minWidth, minHeight, maxWidth, maxHeight);
#endif
}

} // namespace kestrune::desktop
