#pragma once
#include <juce_core/juce_core.h>

#include <optional>

namespace kestrune::desktop {

// What a file dropped on the main window does, by its extension (any case).
enum class DroppedFileKind { none, layout, patch, recording };
DroppedFileKind KindOfDroppedFile(const juce::String& path);

// The first dropped file that the window takes, with what it does; the others are ignored.
struct DroppedFile {
    juce::File file;
    DroppedFileKind kind = DroppedFileKind::none;
};
std::optional<DroppedFile> FirstUsableDrop(const juce::StringArray& paths);

// The file SAVE writes for the file the musician chose: the choice itself when it already ends
// in ".kestrune" (any case), else the choice with ".kestrune" appended, so "Pad v1.2" keeps its
// ".2". Throws std::runtime_error when appending names a file that exists: the musician chose
// another name, and a file they did not choose is never replaced.
juce::File PatchSaveTarget(const juce::File& chosen);

// The file SAVE suggests: the sound's name made a legal file name ("Kestrune Patch" when nothing
// is left) plus ".kestrune", in `documents`.
juce::File SuggestedPatchFile(const juce::String& soundName, const juce::File& documents);

} // namespace kestrune::desktop
