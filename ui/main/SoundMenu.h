#pragma once
#include "io/FactorySound.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrune::desktop {

// Item ids of the header's sound menu.
inline constexpr int kFirstUserSoundId = 1000;
inline constexpr int kSaveSoundPresetId = 10000;

// Fills the sound menu: factory sound n as id n + 1 under a heading at each change of
// collection, then "MY PRESETS" with id 1000 + i per saved sound file (only when there are any),
// a separator and "Save as new sound preset...". Sends no change notification.
void FillSoundMenu(juce::ComboBox& menu, const std::vector<io::FactorySound>& factorySounds,
                   const std::vector<juce::File>& userSoundFiles);

// The saved sound files the menu lists: the "Sounds" locations that are patch files. Anything
// else in that list is skipped, so an entry can only ever be opened as a patch.
std::vector<juce::File> UserSoundFiles();

} // namespace kestrune::desktop
