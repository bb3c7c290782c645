#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop::testing {

// The first component in `root`'s subtree (root included, depth first, child order) whose
// component ID is `id`; null when there is none.
juce::Component* FindById(juce::Component& root, const juce::String& id);
// Where IDs repeat: "outer/inner/leaf" finds each ID inside the one before it.
juce::Component* FindByPath(juce::Component& root, const juce::String& path);

template <typename T>
T* FindAs(juce::Component& root, const juce::String& idOrPath)
{
    return dynamic_cast<T*>(FindByPath(root, idOrPath));
}

} // namespace kestrune::desktop::testing
