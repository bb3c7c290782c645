#include "ui/main/WindowPlaces.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

constexpr int kBrowserMinimumWidth = 180;
constexpr int kOverlayBelowContentWidth = 945; // narrower content keeps the browser floating over it
constexpr int kLayoutTabsWidth = 50;           // the layout editor's tabs while layout editing
constexpr int kSideBarHeight = 38;
constexpr int kNarrowWindow = 1180;

juce::Rectangle<int> Handle(int x, int y) { return {x, y, kLayoutHandleSize, kLayoutHandleSize}; }

} // namespace

WindowPlaces PlaceWindow(const WindowPlacesInput& in)
{
    WindowPlaces out;
    out.bands = LayOutWindowBands({0, 0, in.width, in.height}, in.headerHeight, in.bottomBandHeight);
    auto area = out.bands.content;

    const int browserWidth = std::min(std::max(in.width / 2, kBrowserMinimumWidth), in.browserWidth);
    if (in.browserShown) {
        out.browserOverlay = in.performView && !in.classicView && !in.modellingShown
                             && area.getWidth() - browserWidth <= kOverlayBelowContentWidth;
        const auto slice = out.browserOverlay ? area.withWidth(browserWidth)
                                              : area.removeFromLeft(std::min(area.getWidth(), browserWidth));
        out.browser = {slice.getX() + 4, area.getY() + 2, std::max(slice.getWidth() - 8, 0),
                       std::max(area.getHeight() - 4, 0)};
    }
    if (in.layoutEditing)
        area.removeFromLeft(std::min(kLayoutTabsWidth, area.getWidth()));

    const bool designView = in.DesignView();
    out.routingOverlay = in.routingShown && designView && !in.learnMode;
    out.sidePanel = in.detailsShown || (in.routingShown && !out.routingOverlay) || in.learnMode;
    out.content = area;

    if (out.sidePanel) {
        const auto bar = area.removeFromTop(std::min(kSideBarHeight, area.getHeight()));
        out.backButton = {area.getX() + 22, bar.getY() + 2, std::min(std::max(area.getWidth() - 44, 0), 156),
                          std::max(bar.getHeight() - 4, 0)};
        const int x = out.backButton.getRight() + 14;
        const int left = std::max(area.getRight() - 22 - x, 0);
        out.surfaceSelector = {x, out.backButton.getY(), std::min(left, 230), out.backButton.getHeight()};
    }
    out.panel = area;

    if (out.routingOverlay) {
        const int w = std::min(std::max(area.getWidth() - 48, 0), 880);
        const int h = std::min(std::max(area.getHeight() - 36, 0), 480);
        auto box = area.reduced(24, 18).withSizeKeepingCentre(w, h);
        auto bar = box.removeFromTop(std::min(box.getHeight(), 32));
        out.closeRouting = bar.removeFromRight(std::min(w, 150));
        out.routingDeck = box;
    } else if (in.routingShown) {
        out.routingDeck = area.reduced(22, 10);
    }

    if (in.layoutEditing && in.keyboardShown) {
        const int keys = in.keyHeight + (in.chordDeckWanted ? 114 : 0) + 6;
        out.keyboardHandle = Handle(in.width - 30, in.height - (in.width < kNarrowWindow ? 42 : 0) - keys - 96);
    }
    if (in.layoutEditing && in.browserShown)
        out.browserHandle = Handle(out.browser.getRight() - 8, out.browser.getBottom() - 24);
    if (in.learnMode)
        out.learnZone = area.reduced(44, 22);
    return out;
}

juce::Rectangle<int> ExpressionWindowBounds(bool designView, juce::Rectangle<int> viewport, int width, int height)
{
    if (designView) {
        const int usable = std::max(viewport.getWidth() - 28, 0);
        const int offset = std::min(usable, 80);
        return {viewport.getX() + 14 + offset, viewport.getY() + 14, std::min(usable - offset, 760),
                std::min(std::max(viewport.getHeight() - 28, 0), 650)};
    }
    const int w = std::max(std::min(width - 32, 760), 0);
    const int h = std::max(std::min(height - 32, 650), 0);
    return juce::Rectangle<int>(width, height).withSizeKeepingCentre(w, h);
}

juce::Rectangle<int> SketchpadBounds(int width, int height, int headerHeight)
{
    const int w = std::min(std::max(width - 32, 0), 1120);
    return {(width - w) / 2, headerHeight + 16, w, std::max(height - headerHeight - 32, 0)};
}

} // namespace kestrune::desktop
