#pragma once
// Finding the main window's buttons and labels by what they show.
#include "model/ControlTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

// The first component under `root` (depth first) of type T that `matches` accepts (any when empty).
template <typename T>
T* FindOfType(juce::Component& root, const std::function<bool(T&)>& matches = nullptr)
{
    for (auto* child : root.getChildren()) {
        if (auto* found = dynamic_cast<T*>(child); found != nullptr && (!matches || matches(*found)))
            return found;
        if (auto* deeper = FindOfType<T>(*child, matches))
            return deeper;
    }
    return nullptr;
}

// The lowest control id that modulation (and so an expression) can target.
inline dsp::ControlId FirstModulatableControl()
{
    for (dsp::ControlId id = 0; id < dsp::kNoControl; ++id)
        if (const auto* d = dsp::FindControlDescriptor(id); d != nullptr && d->modulatable)
            return id;
    return dsp::kNoControl;
}

} // namespace kestrune::desktop::testing
