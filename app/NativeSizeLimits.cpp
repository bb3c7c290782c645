// JUCE's X11 window system (its display connection and lock) is declared only with this set.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/NativeSizeLimits.h"

namespace kestrune::desktop {
namespace {

void PublishSizeLimits(juce::Component& window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
#if JUCE_LINUX
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    // A window's first paint moves it once more (and so overwrites the limits): let it happen first.
    peer->performAnyPendingRepaintsNow();
    const auto handle = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    // Through JUCE's own connection, so this lands after what JUCE has written but not yet sent.
    ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || handle == 0)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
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
#else
    juce::ignoreUnused(window, minWidth, minHeight, maxWidth, maxHeight);
#endif
}

// Lives as long as the window it listens to; JUCE's move writes come before the listeners hear of it.
class SizeLimitsPublisher final : public juce::ComponentListener {
public:
    SizeLimitsPublisher(juce::Component& window, int minW, int minH, int maxW, int maxH)
        : minW_(minW), minH_(minH), maxW_(maxW), maxH_(maxH)
    {
        window.addComponentListener(this);
        PublishSizeLimits(window, minW_, minH_, maxW_, maxH_);
    }
    void componentMovedOrResized(juce::Component& window, bool, bool) override
    {
        PublishSizeLimits(window, minW_, minH_, maxW_, maxH_);
    }
    void componentBeingDeleted(juce::Component& window) override
    {
        window.removeComponentListener(this);
        delete this;
    }

private:
    const int minW_, minH_, maxW_, maxH_;
};

} // namespace

void KeepSizeLimitsPublished(juce::Component& window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    new SizeLimitsPublisher(window, minWidth, minHeight, maxWidth, maxHeight); // deletes itself with the window
}

} // namespace kestrune::desktop
