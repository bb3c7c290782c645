/*
 * Builds the text path that names a component in stored layouts, from keys held in component IDs
 * and properties. LayoutPath climbs from the component through LayoutParentOf, then joins the
 * LayoutKey of each link from the top down. A key made up on the way is written into the
 * component's properties, so later calls read back the same one. IsLayoutProtected stands apart
 * and only reads.
 */
#include "ui/layout/LayoutIdentity.h"

#include <algorithm>
#include <vector>

namespace kestrune::desktop {
namespace {

const juce::Identifier kControl{"kestruneControl"};
const juce::Identifier kLayoutKey{"kestruneLayoutKey"};
const juce::Identifier kLegacySibling{"layoutLegacySibling"};

juce::Component* NamedLayoutParent(juce::Component& component)
{
    if (const auto* owner = dynamic_cast<const LayoutIdentityOwner*>(&component))
        return owner->LayoutParent();
    return nullptr;
}

bool SiblingStoresKey(const juce::Component& parent, const juce::Component& self, const juce::String& key)
{
    for (const auto* sibling : parent.getChildren())
        if (sibling != &self && sibling->getProperties().contains(kLayoutKey) &&
            sibling->getProperties()[kLayoutKey].toString() == key)
            return true;
    return false;
}

} // namespace

juce::String LayoutKey(juce::Component& component)
{
    if (component.getComponentID().isNotEmpty())
        return component.getComponentID();
    auto& properties = component.getProperties();
    if (properties.contains(kControl))
        return "control-" + properties[kControl].toString();
    if (properties.contains(kLayoutKey))
        return properties[kLayoutKey].toString();

    const auto* parent = component.getParentComponent();
    // A child at index 2 asks for item-2; if a sibling that has since moved still stores item-2,
    // the loop goes on to item-3.
    int n = parent != nullptr ? std::max(parent->getIndexOfChildComponent(&component), 0) : 0;
    juce::String key = "item-" + juce::String(n);
    while (parent != nullptr && SiblingStoresKey(*parent, component, key))
        key = "item-" + juce::String(++n);
    properties.set(kLayoutKey, key);
    return key;
}

juce::Component* LayoutParentOf(juce::Component& component)
{
    if (auto* named = NamedLayoutParent(component))
        return named;
    auto* parent = component.getParentComponent();
    if (parent == nullptr || !static_cast<bool>(component.getProperties().getWithDefault(kLegacySibling, false)))
        return parent;
    // The parent's own choice goes before the grandparent, so both land under the same layout
    // parent; with no grandparent the parent itself serves.
    if (auto* named = NamedLayoutParent(*parent))
        return named;
    auto* grandparent = parent->getParentComponent();
    return grandparent != nullptr ? grandparent : parent;
}

juce::String LayoutPath(const juce::Component& root, juce::Component& component)
{
    // The chain from the component up to the root or to the first component without a layout
    // parent. A component met twice (owners naming each other) ends the chain as detached.
    std::vector<juce::Component*> chain;
    juce::Component* top = &component;
    while (top != &root) {
        chain.push_back(top);
        auto* next = LayoutParentOf(*top);
        // A component that names itself is caught here too and gives plain "detached".
        if (next == nullptr || std::find(chain.begin(), chain.end(), next) != chain.end()) {
            top = nullptr;
            break;
        }
        top = next;
    }
    // With the root above a panel whose ID is osc, that panel's third child without an ID, control
    // or stored key normally gives root/osc/item-2. The root is not in the chain, so its own key
    // is not asked for.
    juce::String path = top == &root ? "root" : "detached";
    if (top == nullptr)
        chain.pop_back(); // the topmost component of a detached chain is "detached" itself
    // Keys are taken from the top down, as the path reads.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path << "/" << LayoutKey(**it);
    return path;
}

bool IsLayoutProtected(const juce::Component& component)
{
    // This mark is inherited from every ancestor, while layoutProtected below covers only the
    // component that carries it.
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (static_cast<bool>(c->getProperties().getWithDefault("fixedInstrumentLayout", false)))
            return true;
    if (static_cast<bool>(component.getProperties().getWithDefault("layoutProtected", false)))
        return true;
    // The search climbs past the direct parent because a Viewport keeps its viewed component
    // inside an inner holder component.
    for (const auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (const auto* viewport = dynamic_cast<const juce::Viewport*>(c); viewport != nullptr &&
                                                                         viewport->getViewedComponent() == &component)
            return true;
    return false;
}

} // namespace kestrune::desktop
