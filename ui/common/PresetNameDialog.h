#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The name dialog shown before a section preset is saved: a "Name" field holding `initialName`,
// "Save" (Return) and "Cancel" (Escape). Returns at once; `onSave` receives the name as typed
// when the user saves. A std::exception that `onSave` throws is shown in a warning box titled
// "Preset could not be saved". The dialog deletes itself when dismissed.
void AskPresetName(juce::Component* parent, const juce::String& title, const juce::String& initialName,
                   std::function<void(const juce::String&)> onSave);

} // namespace kestrune::desktop
