/*
 * Fills the sound menu from factory and saved sounds, and gathers the saved files it can list. The
 * position in each list is encoded in the item id, so a chosen id is valid only for the lists the
 * menu was filled from.
 */
#include "ui/main/SoundMenu.h"

#include "host/SectionPresets.h"

namespace kestrune::desktop {

void FillSoundMenu(juce::ComboBox& menu, const std::vector<io::FactorySound>& factorySounds,
                   const std::vector<juce::File>& userSoundFiles)
{
    menu.clear(juce::dontSendNotification);
    for (size_t i = 0; i < factorySounds.size(); ++i) {
        const auto& sound = factorySounds[i];
        // Collections A, A, B give headings before sounds 0 and 2; an empty collection name gets
        // none.
        if ((i == 0 || sound.collection != factorySounds[i - 1].collection) && !sound.collection.empty())
            menu.addSectionHeading(juce::String::fromUTF8(sound.collection.data(), static_cast<int>(sound.collection.size())));
        menu.addItem(juce::String::fromUTF8(sound.name.c_str()), static_cast<int>(i) + 1);
    }
    if (!userSoundFiles.empty()) {
        menu.addSectionHeading("MY PRESETS");
        // Ids stay distinct up to 999 factory sounds and 9000 saved files.
        for (size_t i = 0; i < userSoundFiles.size(); ++i)
            menu.addItem(userSoundFiles[i].getFileNameWithoutExtension(), kFirstUserSoundId + static_cast<int>(i));
    }
    menu.addSeparator();
    menu.addItem("Save as new sound preset...", kSaveSoundPresetId);
}

std::vector<juce::File> UserSoundFiles()
{
    auto files = ReadPresetLocations("Sounds");
    std::erase_if(files, [](const juce::File& file) { return !file.hasFileExtension(".kestrune"); });
    return files;
}

} // namespace kestrune::desktop
