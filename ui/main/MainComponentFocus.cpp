// The keyboard focus returns to the window after a command, so the computer keys play notes.
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {

void MainComponent::ReclaimKeyboardFocus()
{
    if (!isShowing())
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
            return; // a text field keeps what the user types
    // In the plug-in a component of the host keeps its focus.
    if (bridge != nullptr && focused != nullptr && focused != this && !isParentOf(focused))
        return;
    grabKeyboardFocus();
}

} // namespace kestrune::desktop
