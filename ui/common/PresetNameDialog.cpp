/*
 * Opens a modal window without blocking and reports the typed name through a callback that runs
 * once the window is dismissed.
 */
#include "ui/common/PresetNameDialog.h"

#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {

void AskPresetName(juce::Component* parent, const juce::String& title, const juce::String& initialName,
                   std::function<void(const juce::String&)> onSave)
{
    // A raw pointer is enough here: the last argument of enterModalState hands the window to JUCE,
    // which deletes it after dismissal.
    auto* window = new juce::AlertWindow(title, "Save a separate preset for reuse in any sound.",
                                         juce::MessageBoxIconType::NoIcon, parent);
    window->setLookAndFeel(&SharedLookAndFeel());
    window->addTextEditor("name", initialName, "Name", false);
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Turns null if the window is destroyed some other way, so the callback never reads the text
    // of a deleted window.
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create([safe, onSave = std::move(onSave)](int result) {
                                // 1 is the result given to the Save button above; Cancel gives 0.
                                if (result != 1 || !onSave || safe == nullptr)
                                    return;
                                // The callback runs from the message loop, so a failed save is
                                // reported here instead of travelling up into it.
                                try {
                                    onSave(safe->getTextEditorContents("name"));
                                } catch (const std::exception& error) {
                                    CurrentUiServices().ShowMessageBox(juce::MessageBoxIconType::WarningIcon,
                                                                       "Preset could not be saved", error.what());
                                }
                            }),
                            true);
    // Typing goes to the name at once.
    if (auto* editor = window->getTextEditor("name"))
        editor->grabKeyboardFocus();
}

} // namespace kestrune::desktop
