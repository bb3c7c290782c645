/*
 * Finds components by ID with a depth-first search, and resolves slash-separated paths by
 * repeating that search from each match.
 */
#include "ui/testing/ComponentSearch.h"

namespace kestrune::desktop::testing {

juce::Component* FindById(juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = FindById(*child, id))
            return found;
    return nullptr;
}

juce::Component* FindByPath(juce::Component& root, const juce::String& path)
{
    auto* current = &root;
    // Empty tokens are skipped, so an empty path yields root. Each search includes its starting
    // component, so "a/a" can match one component twice.
    for (const auto& id : juce::StringArray::fromTokens(path, "/", "")) {
        if (id.isEmpty())
            continue;
        current = FindById(*current, id);
        if (current == nullptr)
            return nullptr;
    }
    return current;
}

} // namespace kestrune::desktop::testing
