/*
 * Writes the component properties that declare layout units and elements; both functions store
 * layoutMinWidth and layoutMinHeight, so on a caption the later call decides the minimum size.
 */
#include "ui/layout/LayoutProperties.h"

namespace kestrune::desktop {

void MarkLayoutControlUnit(juce::Component& control, std::span<juce::Component* const> captions)
{
    auto& properties = control.getProperties();
    // A missing property reads as an empty string, so a second call with further captions adds
    // them to the same unit.
    auto unit = properties["layoutControlUnit"].toString();
    if (unit.isEmpty())
        unit = juce::Uuid().toString(); // 32 lowercase hex digits, no separators
    properties.set("layoutControlUnit", unit);
    for (auto* caption : captions) {
        if (caption == nullptr)
            continue;
        auto& captionProperties = caption->getProperties();
        captionProperties.set("layoutControlUnit", unit);
        captionProperties.set("layoutControlCaption", true);
        captionProperties.set("layoutMinWidth", 24);
        captionProperties.set("layoutMinHeight", 12);
    }
}

void SetLayoutElement(juce::Component& component, const LayoutElementSpec& element)
{
    auto& properties = component.getProperties();
    properties.set("layoutElementKind", element.kind);
    properties.set("layoutMinWidth", element.minWidth);
    properties.set("layoutMinHeight", element.minHeight);
    properties.set("layoutPalette", element.palette);
    // Exactly one of the two flags is true: kind 3 is a box, any other value an item.
    properties.set("layoutItem", element.kind != 3);
    properties.set("layoutBox", element.kind == 3);
    if (element.name.isNotEmpty())
        component.setName(element.name);
}

} // namespace kestrune::desktop
