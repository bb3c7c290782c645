#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// A component that names which component stands as its parent in layout paths.
class LayoutIdentityOwner {
public:
    virtual ~LayoutIdentityOwner() = default;
    // The component that counts as this one's layout parent; null means the real parent.
    virtual juce::Component* LayoutParent() const = 0;
};

// The component's stable key: its component ID, else "control-<id>" from "kestruneControl",
// else its stored "kestruneLayoutKey". A component with none of them gets an "item-<n>" key
// stored once, n starting at its child index and stepping past keys its siblings store, so an
// unchanged panel gives the same keys on every start and keys survive a reorder.
juce::String LayoutKey(juce::Component& component);

// The component that stands as its parent in layout paths (possibly null): a
// LayoutIdentityOwner's choice, else the real parent, except that a "layoutLegacySibling"
// counts as a child of its grandparent (or of what its parent names as layout parent).
juce::Component* LayoutParentOf(juce::Component& component);

// "root" for the root, else the layout parent's path + "/" + the key; a chain of layout parents
// that never meets the root begins with "detached". May store "item-" keys along the chain.
juce::String LayoutPath(const juce::Component& root, juce::Component& component);

// Elements the layout editor never moves: inside a "fixedInstrumentLayout" component, marked
// "layoutProtected", or the viewed component of a viewport around it.
bool IsLayoutProtected(const juce::Component& component);

} // namespace kestrune::desktop
