#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// "visual-detail-v1.txt" in the settings folder: the visual-detail mode as one bare digit.
inline constexpr const char* kVisualDetailFileName = "visual-detail-v1.txt";

// The mode a file's text holds: its leading integer clamped to 0..2; text without one gives 0.
int ParseVisualDetailMode(const juce::String& text);
// The stored mode; 0 (Auto) when the file is missing or unreadable.
int ReadVisualDetailMode(const juce::File& settingsFolder);
// Replaces the file with the bare digit of `mode` (through a temp file and a rename); false
// when it could not be written.
bool WriteVisualDetailMode(const juce::File& settingsFolder, int mode);

} // namespace kestrune::desktop
