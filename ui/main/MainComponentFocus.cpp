// Keyboard focus: clicks and commands bring it back to the window so the playing keys keep
// working, while a text field being edited and, in the plug-in, the host's own controls keep it.
#include "ui/main/ComputerKeys.h"
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {
namespace {

bool EditsOnClick(const juce::Component* component)
{
    const auto* label = dynamic_cast<const juce::Label*>(component);
    return label != nullptr && (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick());
}

} // namespace

void MainComponent::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || event.getNumberOfClicks() > 1)
        return;
    if (IsInsideTextEditor(event.eventComponent) || EditsOnClick(event.eventComponent))
        return;
    // After the click has been handled everywhere, so the clicked component's own focus comes first.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<MainComponent>(this),
                                     focusedAtClick = juce::Component::SafePointer<juce::Component>(
                                         juce::Component::getCurrentlyFocusedComponent())] {
        if (safe == nullptr || !safe->isShowing() || safe->isCurrentlyBlockedByAnotherModalComponent())
            return;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // A click outside the text field being edited ends its editing.
        if (IsInsideTextEditor(focused) && focused == focusedAtClick.getComponent() && safe->isParentOf(focused)) {
            safe->grabKeyboardFocus();
            return;
        }
        safe->ReclaimKeyboardFocus();
    });
}

void MainComponent::ReclaimKeyboardFocus()
{
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<MainComponent>(this)] {
        if (safe == nullptr || safe->learnMode || !safe->isShowing() || safe->isCurrentlyBlockedByAnotherModalComponent())
            return;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (IsInsideTextEditor(focused))
            return;
        const bool ours = focused == nullptr || focused == safe.getComponent() || safe->isParentOf(focused);
        // The program's own window around this one; in the plug-in, focus elsewhere is the host's.
        const bool programWindow = safe->bridge == nullptr && focused != nullptr
                                   && focused == safe->getTopLevelComponent();
        if (ours || programWindow)
            safe->grabKeyboardFocus();
    });
}

} // namespace kestrune::desktop
