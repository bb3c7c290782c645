// Element layout editing: the overlay, the workspace's arrange mode and the slots' editing state
// switch together, and the editing status stays on the line for as long as editing lasts.
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {

void MainComponent::ConfigureLayoutEditing()
{
    editLayoutButton.setClickingTogglesState(true);
    editLayoutButton.onClick = [this] { SetElementLayoutEditing(editLayoutButton.getToggleState()); };
    workspace.onLayoutEditingChanged = [this](bool on) { SetElementLayoutEditing(on); };
    layoutEditor.onRequestClose = [this] { SetElementLayoutEditing(false); };
}

void MainComponent::SetElementLayoutEditing(bool on)
{
    if (on)
        modellingShown = false;
    layoutEditing = on;
    editLayoutButton.setToggleState(on, juce::dontSendNotification);
    layoutEditor.SetActive(on);
    workspace.SetLayoutEditing(on);
    for (auto& slot : controlSlots)
        slot.layoutEditing = on;
    if (on) {
        // No hold: the timer leaves the line alone while editing is on.
        ShowStatus("EDIT LAYOUT / SELECT AREA, GROUP, LABEL OR DELETE / ALT SELECTS ONE MEMBER");
    } else {
        ShowStatus("LAYOUT LOCKED", 45);
        SaveLayoutSettings();
        ReclaimKeyboardFocus();
    }
    resized();
    repaint();
}

} // namespace kestrune::desktop
