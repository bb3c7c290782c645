#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace kestrune::desktop {

// What made up one registered component's layout path when it was registered.
struct LayoutIdentityEntry {
    juce::Component::SafePointer<juce::Component> component;
    juce::Component::SafePointer<juce::Component> layoutParent;
    juce::String componentId;
    juce::var control;       // "kestruneControl", void when absent
    juce::var layoutKey;     // "kestruneLayoutKey"
    juce::var legacySibling; // "layoutLegacySibling"
    bool hasControl = false;
    bool hasLayoutKey = false;
};

LayoutIdentityEntry CaptureLayoutIdentity(juce::Component& component);

// Maps layout paths to the live components below a root, for the layout editor. Rebuilt on
// demand: a listener callback marks it dirty, and a scan of the registered identities finds
// changes no callback reports (a new component ID, a stored key, a control property).
// Owns no component; components deleted while registered are only ever seen as gone.
class LayoutIdentityRegistry : public juce::ComponentListener {
public:
    // `excluded` (may be null) is never registered, nor anything below it.
    LayoutIdentityRegistry(juce::Component& root, juce::Component* excluded);
    ~LayoutIdentityRegistry() override;
    LayoutIdentityRegistry(const LayoutIdentityRegistry&) = delete;
    LayoutIdentityRegistry& operator=(const LayoutIdentityRegistry&) = delete;

    // Walks the root's tree again when dirty or stale; otherwise does nothing.
    void Rebuild();
    // Whether a registered component is gone or its identity no longer matches its entry.
    bool IsStale() const;

    // The component registered under the path; null when absent or deleted since.
    juce::Component* Find(const juce::String& path) const;

    bool IsDirty() const { return dirty; }
    int Revision() const { return revision; }
    const std::vector<LayoutIdentityEntry>& Entries() const { return entries; }
    const std::map<std::string, juce::Component::SafePointer<juce::Component>>& Paths() const { return paths; }

    // A registered component gained or lost a child, moved or is being deleted: rebuild next time.
    void componentChildrenChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;

private:
    void RegisterChildren(juce::Component& component);
    void Register(juce::Component& component, const juce::String& path);
    void StopListening();

    juce::Component::SafePointer<juce::Component> root;
    juce::Component* excluded;
    std::vector<LayoutIdentityEntry> entries;
    std::map<std::string, juce::Component::SafePointer<juce::Component>> paths;
    bool dirty = true;
    int revision = 0;
};

} // namespace kestrune::desktop
