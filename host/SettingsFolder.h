#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// The folder of the program's settings files: the data-folder override when one is set, else
// "Kestrune" in the user's application-data folder (~/.config/Kestrune here). It is not created
// here: whoever writes a file creates it. Callable from any thread except the audio thread.
juce::File GetSettingsFolder();

// Points every settings file at `folder` from now on; an empty File clears the override.
// Tests set it before any component exists, so nothing they do reaches the user's own folder.
void SetSettingsFolderOverride(const juce::File& folder);
juce::File GetSettingsFolderOverride();

} // namespace kestrune::desktop
