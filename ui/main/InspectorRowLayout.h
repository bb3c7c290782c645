#pragma once
#include <array>
#include <span>
#include <juce_graphics/juce_graphics.h>

// Frames of the inspector's control groups: groups of four or more slots take a full row,
// smaller groups pair up side by side in half-width frames.
namespace kestrune::desktop {

inline constexpr int kInspectorGroupCount = 12;
inline constexpr int kInspectorSlotCount = 12;

struct InspectorGroupFrame {
    juce::Rectangle<int> frame;
    std::array<juce::Rectangle<int>, kInspectorSlotCount> slots{};
};

struct InspectorRows {
    std::array<InspectorGroupFrame, kInspectorGroupCount> groups{}; // beyond the group count: all zero
    int totalHeight = 0;
};

// `slotCounts` holds `groupCount` entries (at most 12 are laid out; counts above 12 place 12
// slots); the row height is clamped to 112..300.
InspectorRows InspectorRowLayout(int width, const int* slotCounts, int groupCount, int rowHeight);

// Paints each group frame with positive size: a rounded panel, a rule under the caption, the caption.
void PaintInspectorGroups(juce::Graphics& g, std::span<const juce::Rectangle<int>> frames,
                          std::span<const juce::String> captions);

} // namespace kestrune::desktop
