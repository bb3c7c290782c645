#pragma once
// Finding the main window's buttons and labels by what they show.
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop::testing {

// The first button under `root` (depth first) whose text is `text`, or null.
inline juce::Button* FindButtonByText(juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren()) {
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = FindButtonByText(*child, text))
            return found;
    }
    return nullptr;
}

// Whether some label under `root` shows `text`.
inline bool HasLabel(juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren()) {
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText() == text)
            return true;
        if (HasLabel(*child, text))
            return true;
    }
    return false;
}

// The first component of type T under `root` (depth first), or null.
template <typename T>
T* FindFirst(juce::Component& root)
{
    for (auto* child : root.getChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (auto* found = FindFirst<T>(*child))
            return found;
    }
    return nullptr;
}

} // namespace kestrune::desktop::testing
