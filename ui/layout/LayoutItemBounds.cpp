/*
 * Computes where dragged layout items land, from their start rectangles, limits and the mouse
 * offset alone. LayoutItemBounds picks Moved or Scaled; both first narrow a range over all items,
 * then clamp one shift or one factor per axis into it, and only then build the results. Sharing
 * the value keeps the selection's arrangement, and an axis whose range is empty stays as it was.
 */
#include "ui/layout/LayoutItemBounds.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

// Halves away from zero; far out of range values are held at a size no screen reaches.
int RoundHalfAway(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, -1.0e9f, 1.0e9f)));
}

// The offset clamped into low..high, or none when no offset fits every item.
int ClampOffset(int offset, int low, int high) { return low > high ? 0 : std::clamp(offset, low, high); }
// std::clamp needs low <= high, so an empty range is answered first; 1 keeps the size as 0 keeps
// the place.
float ClampScale(float scale, float low, float high) { return low > high ? 1.0f : std::clamp(scale, low, high); }

std::vector<juce::Rectangle<int>> Moved(std::span<const LayoutDragItem> items, int offsetX, int offsetY)
{
    int lowX = -1'000'000, lowY = -1'000'000, highX = 1'000'000, highY = 1'000'000;
    for (const auto& item : items) {
        // An item from x 10 to 30 in a limit from 0 to 100 allows shifts of -10 to 70, so a drag
        // of 90 stops at 70.
        lowX = std::max(lowX, item.limit.getX() - item.start.getX());
        lowY = std::max(lowY, item.limit.getY() - item.start.getY());
        highX = std::min(highX, item.limit.getRight() - item.start.getRight());
        highY = std::min(highY, item.limit.getBottom() - item.start.getBottom());
    }
    const int dx = ClampOffset(offsetX, lowX, highX);
    const int dy = ClampOffset(offsetY, lowY, highY);
    std::vector<juce::Rectangle<int>> result;
    result.reserve(items.size());
    for (const auto& item : items)
        result.push_back(item.start.translated(dx, dy));
    return result;
}

// The bounding box of every start rectangle, empty ones included (juce's union skips those).
juce::Rectangle<int> SelectionBox(std::span<const LayoutDragItem> items)
{
    // Needs at least one item; LayoutItemBounds returns early for none.
    int left = items.front().start.getX(), top = items.front().start.getY();
    int right = items.front().start.getRight(), bottom = items.front().start.getBottom();
    for (const auto& item : items) {
        left = std::min(left, item.start.getX());
        top = std::min(top, item.start.getY());
        right = std::max(right, item.start.getRight());
        bottom = std::max(bottom, item.start.getBottom());
    }
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

std::vector<juce::Rectangle<int>> Scaled(std::span<const LayoutDragItem> items, int offsetX, int offsetY)
{
    const auto box = SelectionBox(items);
    const auto f = [](int value) { return static_cast<float>(value); };
    float lowSX = 0.0f, lowSY = 0.0f, highSX = 1000.0f, highSY = 1000.0f;
    for (const auto& item : items) {
        const auto& s = item.start;
        // An item 40 wide with a minimum of 20 stops the factor at 0.5. One already narrower than
        // its minimum gives 1, so it can grow but not shrink.
        lowSX = std::max(lowSX, f(std::min(s.getWidth(), item.minWidth)) / f(std::max(s.getWidth(), 1)));
        lowSY = std::max(lowSY, f(std::min(s.getHeight(), item.minHeight)) / f(std::max(s.getHeight(), 1)));
        // An item on the box's left edge keeps that edge at any factor, so it sets no bound here
        // and a division by zero is avoided.
        if (s.getX() - box.getX() > 0)
            lowSX = std::max(lowSX, f(item.limit.getX() - box.getX()) / f(s.getX() - box.getX()));
        if (s.getY() - box.getY() > 0)
            lowSY = std::max(lowSY, f(item.limit.getY() - box.getY()) / f(s.getY() - box.getY()));
        highSX = std::min(highSX, f(item.limit.getRight() - box.getX()) / f(std::max(s.getRight() - box.getX(), 1)));
        highSY = std::min(highSY, f(item.limit.getBottom() - box.getY()) / f(std::max(s.getBottom() - box.getY(), 1)));
    }
    // A box 200 wide dragged by 50 asks for 250 / 200 = 1.25.
    const float sx = ClampScale(f(box.getWidth() + offsetX) / f(std::max(box.getWidth(), 1)), lowSX, highSX);
    const float sy = ClampScale(f(box.getHeight() + offsetY) / f(std::max(box.getHeight(), 1)), lowSY, highSY);

    std::vector<juce::Rectangle<int>> result;
    result.reserve(items.size());
    for (const auto& item : items) {
        const auto& s = item.start;
        // Edges are rounded rather than sizes, so touching items stay touching: spans 0 to 5 and 5
        // to 10 at factor 1.5 share the edge 8 and become 8 and 7 wide.
        const int left = box.getX() + RoundHalfAway(f(s.getX() - box.getX()) * sx);
        const int top = box.getY() + RoundHalfAway(f(s.getY() - box.getY()) * sy);
        const int right = box.getX() + RoundHalfAway(f(s.getRight() - box.getX()) * sx);
        const int bottom = box.getY() + RoundHalfAway(f(s.getBottom() - box.getY()) * sy);
        result.emplace_back(left, top, right - left, bottom - top);
    }
    return result;
}

} // namespace

std::vector<juce::Rectangle<int>> LayoutItemBounds(std::span<const LayoutDragItem> items, int offsetX, int offsetY,
                                                   bool resize)
{
    if (items.empty())
        return {};
    return resize ? Scaled(items, offsetX, offsetY) : Moved(items, offsetX, offsetY);
}

} // namespace kestrune::desktop
