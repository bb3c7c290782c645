#include "ui/layout/LayoutProperties.h"

namespace kestrune::desktop {

void MarkLayoutControlUnit(juce::Component& control, std::span<juce::Component* const> captions)
{
    auto& properties = control.getProperties();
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

void SetLayoutElement(juce::Component& component, const LayoutElementSpec& spec)
{
    auto& properties = component.getProperties();
    properties.set("layoutElementKind", spec.kind);
    properties.set("layoutMinWidth", spec.minWidth);
    properties.set("layoutMinHeight", spec.minHeight);
    properties.set("layoutPalette", spec.palette);
    properties.set("layoutItem", spec.kind != 3);
    properties.set("layoutBox", spec.kind == 3);
    if (spec.name.isNotEmpty())
        component.setName(spec.name);
}

} // namespace kestrune::desktop
