// The TOOLS button's menu: the window's less frequent commands.
#include "ui/main/MainComponent.h"

#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {
namespace {

// A popup menu reports 0 when it is dismissed, so the ids start above it. They must stay distinct,
// because HandleToolsMenu knows the chosen command by its id alone.
enum ToolsItem {
    kRandomize = 1,
    kLearnSound = 3,
    kAudioOptions = 4, // the plug-in: host tempo sync; the standalone program: audio settings
    kMidiSettings = 15,
    kChordSketchpad = 11,
    kPerformanceDetails = 16,
    kVisualDetailAuto = 200, // + the mode: 200 Auto, 201 Full, 202 Reduced
    kVisualDetailReduced = 202,
};

} // namespace

void MainComponent::ConfigureTools()
{
    toolsButton.onClick = [this] { ShowToolsMenu(); };
}

// Only builds the menu and changes nothing. Both forms of the audio entry share one id, so the
// choice between sync and settings is left to the handler's ShowAudioOptions.
juce::PopupMenu MainComponent::BuildToolsMenu(int visualMode) const
{
    juce::PopupMenu menu = MakeThemedPopupMenu();
    menu.addItem(kChordSketchpad, "Chord sketchpad...");
    menu.addSeparator();
    menu.addItem(kRandomize, "Randomize patch");
    menu.addItem(kLearnSound, "Learn a sound");
    menu.addSeparator();
    if (bridge != nullptr)
        menu.addItem(kAudioOptions, "Host tempo sync", true, hostTempoSync);
    else
        menu.addItem(kAudioOptions, "Audio settings");
    menu.addItem(kMidiSettings, "MIDI settings...");

    juce::PopupMenu visualDetailMenu = MakeThemedPopupMenu();
    static constexpr const char* kModes[] = {"Auto", "Full", "Reduced"};
    // The loop index serves as id offset, name index and tick test, so the order of the names must
    // match the mode numbers.
    for (int mode = 0; mode < 3; ++mode)
        visualDetailMenu.addItem(kVisualDetailAuto + mode, kModes[mode], true, visualMode == mode);
    menu.addSubMenu("Visual detail", visualDetailMenu);
    menu.addItem(kPerformanceDetails, "Performance details...");
    return menu;
}

// Returns before the user has chosen. The safe pointer covers the window being closed while the
// menu is still open.
void MainComponent::ShowToolsMenu()
{
    CurrentUiServices().ShowMenuAsync(BuildToolsMenu(visualDetail.mode),
                                      juce::PopupMenu::Options().withTargetComponent(&toolsButton),
                                      [safe = juce::Component::SafePointer<MainComponent>(this)](int id) {
                                          if (safe != nullptr)
                                              safe->HandleToolsMenu(id);
                                      });
}

void MainComponent::HandleToolsMenu(int id)
{
    // Tested before the switch because these ids carry a value: 202 - 200 passes mode 2, Reduced.
    if (id >= kVisualDetailAuto && id <= kVisualDetailReduced) {
        SetVisualDetail(id - kVisualDetailAuto);
        return;
    }
    switch (id) {
    case kChordSketchpad: EnableChordKeyboard(); break;
    case kRandomize: RandomizeCurrentSound(); break;
    case kAudioOptions: ShowAudioOptions(); break;
    case kMidiSettings: ShowMidiSettings(); break;
    case kLearnSound:
        // Learn mode is on before the file chooser opens, so the window is already showing it
        // while a file is picked.
        SetLearnMode(true);
        ChooseLearnFile();
        break;
    case kPerformanceDetails: PerformanceDetailsText(); break;
    default: break; // dismissed (0) or not an item of this menu
    }
}

} // namespace kestrune::desktop
