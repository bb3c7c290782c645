#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kestrune::desktop {

// The window's own part of a "Layout" element: its view, sizes and inspector order.
struct WindowLayout {
    int viewMode = 0;                      // 0..5
    bool perform = true;                   // any view but DESIGN
    std::optional<std::string> modelRecipe; // the recipe text the modelling view shows, when it has sections
    int keyHeight = 162;
    int browserWidth = 258;
    int inspectorRowHeight = 136;
    std::array<int, 12> inspectorOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
};

// The "Layout" element: the window's attributes, then the workspace's "Workspace" and the element
// layout's "Elements" (an empty element of that name stands in for a null one).
std::unique_ptr<juce::XmlElement> WriteLayoutXml(const WindowLayout& layout, std::unique_ptr<juce::XmlElement> workspace,
                                                 std::unique_ptr<juce::XmlElement> elements);

// What ApplyLayoutXml takes from a layout: the three sizes (their defaults when missing, unclamped:
// callers give a checked file or the window's own text) and as many of the twelve order values as
// the text holds, each in turn; the view and the recipe stay.
void ReadLayoutSizes(const juce::XmlElement& layout, WindowLayout& into);

} // namespace kestrune::desktop
