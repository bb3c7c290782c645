/*
 * Keeps a path map of live components together with a snapshot of the identity each path came
 * from. Rebuild drops both and walks the tree below the root again, but only when a callback set
 * the dirty flag or IsStale finds a snapshot that differs from a fresh one. The entries also
 * record which components this object listens to, which is how StopListening finds them.
 */
#include "ui/layout/LayoutIdentityRegistry.h"

#include "ui/layout/LayoutIdentity.h"

namespace kestrune::desktop {
namespace {

const juce::Identifier kControl{"kestruneControl"};
const juce::Identifier kLayoutKey{"kestruneLayoutKey"};
const juce::Identifier kLegacySibling{"layoutLegacySibling"};

bool SameIdentity(const LayoutIdentityEntry& stored, const LayoutIdentityEntry& now)
{
    // The type-strict comparison keeps 1 and "1" apart, and the two flags keep an absent property
    // apart from one set to a void value, since LayoutKey tests for presence.
    return stored.layoutParent.getComponent() == now.layoutParent.getComponent() &&
           stored.componentId == now.componentId && stored.hasControl == now.hasControl &&
           stored.hasLayoutKey == now.hasLayoutKey && stored.control.equalsWithSameType(now.control) &&
           stored.layoutKey.equalsWithSameType(now.layoutKey) &&
           stored.legacySibling.equalsWithSameType(now.legacySibling);
}

} // namespace

LayoutIdentityEntry CaptureLayoutIdentity(juce::Component& component)
{
    const auto& properties = component.getProperties();
    LayoutIdentityEntry entry;
    entry.component = &component;
    entry.layoutParent = LayoutParentOf(component);
    entry.componentId = component.getComponentID();
    entry.control = properties[kControl];
    entry.layoutKey = properties[kLayoutKey];
    entry.legacySibling = properties[kLegacySibling];
    entry.hasControl = properties.contains(kControl);
    entry.hasLayoutKey = properties.contains(kLayoutKey);
    return entry;
}

LayoutIdentityRegistry::LayoutIdentityRegistry(juce::Component& rootComponent, juce::Component* excludedComponent)
    : root(&rootComponent), excluded(excludedComponent)
{
}

// Components hold their listeners as plain pointers, so the registry must leave them before it
// goes.
LayoutIdentityRegistry::~LayoutIdentityRegistry() { StopListening(); }

void LayoutIdentityRegistry::Rebuild()
{
    if (!dirty && !IsStale())
        return;
    // Must come before entries is cleared, as the listener is removed through them.
    StopListening();
    entries.clear();
    paths.clear();
    dirty = false;
    if (root == nullptr)
        return; // the root is gone: nothing can be registered any more
    Register(*root, "root");
    RegisterChildren(*root);
    // Counts completed walks, so a caller can tell that entries and paths were replaced.
    ++revision;
}

bool LayoutIdentityRegistry::IsStale() const
{
    for (const auto& entry : entries) {
        auto* component = entry.component.getComponent();
        if (component == nullptr || !SameIdentity(entry, CaptureLayoutIdentity(*component)))
            return true;
    }
    return false;
}

juce::Component* LayoutIdentityRegistry::Find(const juce::String& path) const
{
    const auto found = paths.find(path.toStdString());
    return found != paths.end() ? found->second.getComponent() : nullptr;
}

void LayoutIdentityRegistry::RegisterChildren(juce::Component& component)
{
    for (auto* child : component.getChildren()) {
        // The excluded component is compared by address only and never dereferenced.
        if (child == excluded)
            continue;
        // LayoutPath runs before Register takes its snapshot, so an item key it stores is already
        // in the entry; the other order would leave the entry stale at once.
        Register(*child, LayoutPath(*root, *child));
        RegisterChildren(*child);
    }
}

void LayoutIdentityRegistry::Register(juce::Component& component, const juce::String& path)
{
    component.addComponentListener(this);
    entries.push_back(CaptureLayoutIdentity(component));
    paths[path.toStdString()] = &component; // a later component with the same path wins
}

void LayoutIdentityRegistry::StopListening()
{
    for (auto& entry : entries)
        if (auto* component = entry.component.getComponent())
            component->removeComponentListener(this);
}

void LayoutIdentityRegistry::componentChildrenChanged(juce::Component&) { dirty = true; }
void LayoutIdentityRegistry::componentParentHierarchyChanged(juce::Component&) { dirty = true; }
void LayoutIdentityRegistry::componentBeingDeleted(juce::Component&) { dirty = true; }

} // namespace kestrune::desktop
