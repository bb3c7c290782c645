#pragma once
#include <juce_core/juce_core.h>

#include <map>

namespace kestrune::desktop {

// What "midi-settings.xml" remembers: the user's MIDI choices of the standalone program.
struct MidiSettings {
    bool autoEnable = true;
    int channel = 0;   // 0 = all channels, else 1..16
    int bendRange = 2; // semitones 0..96
    std::map<juce::String, bool> inputs; // enable choice per input identifier, absent devices too
};

inline constexpr const char* kMidiSettingsFileName = "midi-settings.xml";

// Defaults when the file is missing, unreadable, refused or has another root; numbers are clamped.
MidiSettings ReadMidiSettings(const juce::File& file);

// Replaces the file through a temporary file, creating its folder; false when that fails.
bool WriteMidiSettings(const juce::File& file, const MidiSettings& settings);

} // namespace kestrune::desktop
