/*
 * Converts the window's layout to a Layout element and takes the sizes and the inspector order
 * back from one. Attribute names must match between the two functions, as a misspelt one silently
 * yields the default.
 */
#include "ui/main/LayoutXml.h"

#include <locale>
#include <sstream>

namespace kestrune::desktop {

std::unique_ptr<juce::XmlElement> WriteLayoutXml(const WindowLayout& layout, std::unique_ptr<juce::XmlElement> workspace,
                                                 std::unique_ptr<juce::XmlElement> elements)
{
    auto xml = std::make_unique<juce::XmlElement>("Layout");
    xml->setAttribute("presentation", layout.viewMode);
    xml->setAttribute("mode", layout.perform ? "perform" : "design");
    // The attribute is left out entirely without a recipe, which keeps that case distinct from an
    // empty recipe.
    if (layout.modelRecipe)
        xml->setAttribute("modelRecipe", juce::String::fromUTF8(layout.modelRecipe->c_str()));
    xml->setAttribute("keyHeight", layout.keyHeight);
    xml->setAttribute("browser", layout.browserWidth);
    xml->setAttribute("inspector", layout.inspectorRowHeight);
    juce::String order;
    for (const int slot : layout.inspectorOrder)
        order << slot << ' ';
    xml->setAttribute("order", order);
    // The parent element takes ownership of its children, hence the release.
    xml->addChildElement(workspace ? workspace.release() : new juce::XmlElement("Workspace"));
    xml->addChildElement(elements ? elements.release() : new juce::XmlElement("Elements"));
    return xml;
}

void ReadLayoutSizes(const juce::XmlElement& layout, WindowLayout& into)
{
    into.keyHeight = layout.getIntAttribute("keyHeight", 162);
    into.browserWidth = layout.getIntAttribute("browser", 258);
    into.inspectorRowHeight = layout.getIntAttribute("inspector", 136);
    std::istringstream order(layout.getStringAttribute("order").toStdString());
    // The classic locale keeps a global locale's digit grouping from changing how the numbers are
    // read.
    order.imbue(std::locale::classic());
    // Reading stops at the first non-number, and later places keep what they held: "3 1 x" sets
    // two of twelve. Nothing checks for duplicates here.
    for (int& place : into.inspectorOrder) {
        int value = 0;
        if (order >> value)
            place = value;
        else
            break;
    }
}

} // namespace kestrune::desktop
