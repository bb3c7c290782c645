#pragma once
#include <juce_core/juce_core.h>

#include <vector>

namespace kestrune::desktop {

// Section presets: one part of a sound (an expression, a chord set, a progression) kept in a
// small file of its own under <settings folder>/Presets/<kind>/, and the per-kind list of
// remembered files ("locations.xml"). The payload is the caller's text, stored as base64 and
// never looked into here. Failures throw std::runtime_error carrying the message to show.

inline constexpr juce::int64 kMaxSectionPresetFileBytes = 2 * 1024 * 1024;
inline constexpr size_t kMaxSectionPresetPayloadBytes = 1024 * 1024;
inline constexpr int kMaxSectionPresetNameLength = 80;
inline constexpr juce::int64 kMaxPresetLocationsFileBytes = 1024 * 1024;
inline constexpr int kMaxPresetLocations = 128;

juce::File SectionPresetFolder(const juce::String& kind);

// Every "*.kestrune-preset" directly in the kind's folder, sorted by full path.
juce::Array<juce::File> ListSectionPresets(const juce::String& kind);

// The payload of `file`, refused unless it is a preset of exactly `kind`.
juce::String ReadSectionPreset(const juce::File& file, const juce::String& kind);

// Writes a new preset file and returns it; an existing preset is never overwritten.
juce::File WriteSectionPreset(const juce::String& kind, const juce::String& name, const juce::String& payload);

// The name WriteSectionPreset files a preset under: trimmed, legal as a file name, at most 80
// characters. Empty when nothing usable is left ("." and ".." count as nothing).
juce::String CleanSectionPresetName(const juce::String& name);

// Remembered files of a kind, newest first: existing absolute files only, each once. A missing,
// oversized or damaged list reads as empty.
std::vector<juce::File> ReadPresetLocations(const juce::String& kind);

// Puts `file` at the front of the kind's list (at most 128 entries) and saves the list.
void AddPresetLocation(const juce::String& kind, const juce::File& file);

} // namespace kestrune::desktop
