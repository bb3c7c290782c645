#pragma once
#include <juce_graphics/juce_graphics.h>

#include <span>
#include <vector>

namespace kestrune::desktop {

// One selected element of a drag: its bounds at the start, the area it must stay inside and
// its smallest size.
struct LayoutDragItem {
    juce::Rectangle<int> start;
    juce::Rectangle<int> limit;
    int minWidth = 0;
    int minHeight = 0;
};

// The bounds of every item for a mouse offset from the drag start, in item order. Moving shifts
// the whole selection by one offset that stops at the first limit any item reaches; resizing
// scales the selection about its top-left corner and stops where any item would leave its
// limit or fall below its minimum size. No side effects.
std::vector<juce::Rectangle<int>> LayoutItemBounds(std::span<const LayoutDragItem> items, int offsetX, int offsetY,
                                                   bool resize);

} // namespace kestrune::desktop
