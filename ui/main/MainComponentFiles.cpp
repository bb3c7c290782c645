// The patch file commands: OPEN, SAVE, files dropped on the window and the sound menu.
#include "ui/main/MainComponent.h"
#include "ui/main/BasicPatch.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/main/PatchFileRules.h"
#include "ui/main/SoundMenu.h"

#include "host/SectionPresets.h"
#include "io/PatchFile.h"
#include "ui/common/UiServices.h"

#include <stdexcept>

namespace kestrune::desktop {
namespace {

std::filesystem::path PathOf(const juce::File& file) { return std::filesystem::path(file.getFullPathName().toStdString()); }

} // namespace

void MainComponent::ConfigureFileCommands()
{
    newButton.onClick = [this] { NewPatch(); };
    saveButton.onClick = [this] { SavePatch(); };
    openButton.onClick = [this] { LoadPatch(); };
    soundMenu.onChange = [this] { ChooseSoundMenuEntry(soundMenu.getSelectedId()); };
    PopulateSoundMenu();
    // The number is captured by value, since each button's handler outlives the loop variable.
    for (const int architecture : {0, 1, 2, 4}) // 3 is retired: its button is never shown
        architectureButtons[architecture].onClick = [this, architecture] {
            SetArchitecture(architecture);
            ReclaimKeyboardFocus();
        };
}

// Changes only the architecture of the working patch and keeps its other settings. The name
// becomes "CUSTOM" and the menu selection is cleared, as the sound no longer matches a listed
// entry.
void MainComponent::SetArchitecture(int architecture)
{
    patch.architecture = static_cast<dsp::Architecture>(architecture);
    soundName = ArchitectureWord(static_cast<std::uint8_t>(architecture)) + " / CUSTOM";
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    // Without notification, or onChange would run ChooseSoundMenuEntry for this change.
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    SetInspectorSurface(dsp::ShapeSurfaceFor(static_cast<std::uint8_t>(architecture)));
    PushSoundToSession(true); // under the session's pending label: no label of its own
}

bool MainComponent::isInterestedInFileDrag(const juce::StringArray& files) { return FirstUsableDrop(files).has_value(); }

void MainComponent::filesDropped(const juce::StringArray& files, int, int)
{
    const auto drop = FirstUsableDrop(files);
    if (!drop)
        return;
    switch (drop->kind) {
    case DroppedFileKind::patch:
        OpenPatchAt(drop->file);
        break;
    case DroppedFileKind::recording:
        // The learn panel is laid out and its button switched on before learning begins, the same
        // state as if the user had opened it.
        learnMode = true;
        resized();
        learnButton.setToggleState(true, juce::dontSendNotification);
        BeginLearn(drop->file);
        break;
    case DroppedFileKind::layout:
    case DroppedFileKind::none:
        break;
    }
}

// Returns true only when the document was read and taken over by the session. A read or load that
// throws ends as a status line, so callers need no handling of their own.
bool MainComponent::OpenPatchAt(const juce::File& file)
{
    io::PatchDocument document;
    try {
        document = io::ReadPatchFile(PathOf(file));
        if (document.name.empty())
            document.name = file.getFileNameWithoutExtension().toStdString();
        if (!LoadDocumentIntoSession(std::move(document), file))
            return false; // the host kept its own session: no status of this command
    } catch (const std::exception& error) {
        ShowStatus("OPEN ERROR / " + juce::String::fromUTF8(error.what()), 120);
        ReclaimKeyboardFocus();
        return false;
    }
    ShowStatus("OPEN / " + file.getFileName(), 90);
    ReclaimKeyboardFocus();
    return true;
}

void MainComponent::NewPatch()
{
    BeginEdit("New patch");
    io::PatchDocument document;
    document.patch = MakeBasicPatch();
    document.name = "NEW / BASIC";
    // The empty file tells the load that this sound has no file behind it. If the load is refused,
    // neither the label nor the status is set.
    if (!LoadDocumentIntoSession(std::move(document), juce::File()))
        return;
    // The load's step carries the command's own label.
    session.SetPendingLabel("New patch");
    ShowStatus("NEW / BASIC PATCH", 60);
}

void MainComponent::LoadPatch()
{
    FileRequest request;
    request.title = "Open Kestrune patch";
    request.filters = "*.kestrune";
    CurrentUiServices().ChooseFile(request, [safe = juce::Component::SafePointer<MainComponent>(this)](juce::File file) {
        // The window may have closed while the chooser was open, and a cancelled chooser gives no
        // existing file.
        if (safe == nullptr || !file.existsAsFile())
            return;
        safe->OpenPatchAt(file);
    });
}

void MainComponent::SavePatch()
{
    if (learnDropZone.IsLearning())
        return; // the learned sound is about to replace the working one
    FileRequest request;
    request.save = true;
    request.title = "Save Kestrune patch";
    request.filters = "*.kestrune";
    request.initial = SuggestedPatchFile(soundName, juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
    CurrentUiServices().ChooseFile(request, [safe = juce::Component::SafePointer<MainComponent>(this)](juce::File file) {
        // An empty file means the chooser was cancelled. Unlike in LoadPatch, the file need not
        // exist yet.
        if (safe != nullptr && file != juce::File())
            safe->SavePatchFile(file);
    });
}

// Writes the sound, then brings the window in line with the new file. The order is the rule here:
// a failed write throws before soundFile, the name or the menu change, so the window goes on
// showing the old state next to the error.
void MainComponent::SavePatchFile(const juce::File& chosen)
{
    try {
        // The name is taken from the final target, not from the chosen file, so the stored name
        // and the file on disk agree.
        const juce::File file = PatchSaveTarget(chosen);
        const juce::String name = file.getFileNameWithoutExtension();
        io::PatchDocument document;
        document.patch = patch;
        document.name = name.toStdString();
        document.tags = patchTags;
        // SAVE always keeps the A/B pair with the sound.
        auto pair = std::make_shared<io::PatchSnapshots>();
        // The two ends come from the session, but the position comes from the slider as it stands
        // now.
        pair->a = session.Current().patchA;
        pair->b = session.Current().patchB;
        pair->position = static_cast<float>(morphSlider.getValue());
        document.snapshots = std::move(pair);
        io::WritePatchFile(PathOf(file), document);

        soundFile = file;
        // The new location is registered before the menu is refilled and the tags are scanned.
        AddPresetLocation("Sounds", file);
        PopulateSoundMenu();
        browser.ScanTags();
        soundName = name;
        session.SetSessionFile(document.name);
        soundNameLabel.setText(soundName, juce::dontSendNotification);
        ShowStatus("SAVED / " + file.getFileName(), 90);
    } catch (const std::exception& error) {
        ShowStatus("SAVE ERROR / " + juce::String::fromUTF8(error.what()), 120);
    }
    ReclaimKeyboardFocus();
}

void MainComponent::PopulateSoundMenu()
{
    // Kept as a member because ChooseSoundMenuEntry turns a menu ID into an index into this list.
    // The list and the menu must therefore be refreshed together, or an entry would open a
    // different file.
    userSoundFiles = UserSoundFiles();
    FillSoundMenu(soundMenu, factorySounds, userSoundFiles);
}

// Loads a factory sound by its zero-based index. An index out of range does nothing.
void MainComponent::LoadBankSound(int index)
{
    if (index < 0 || index >= static_cast<int>(factorySounds.size()))
        return;
    const io::FactorySound& sound = factorySounds[static_cast<std::size_t>(index)];
    io::PatchDocument document;
    document.patch = sound.patch;
    document.name = sound.name;
    document.tags = sound.tags;
    document.snapshots = sound.snapshots;
    if (!LoadDocumentIntoSession(std::move(document), juce::File()))
        return;
    // Menu IDs are one higher, since 0 stands for no selection: index 0 is ID 1. Staying silent
    // keeps the menu from loading the sound a second time.
    soundMenu.setSelectedId(index + 1, juce::dontSendNotification);
    soundMenu.setTooltip(juce::String::fromUTF8(sound.description.data(), static_cast<int>(sound.description.size())));
}

// Splits the ID by range: from 1 up to kFirstUserSoundId a factory sound, from there on a user
// file. ID 0 matches neither, so clearing the selection loads nothing.
void MainComponent::ChooseSoundMenuEntry(int id)
{
    if (id == kSaveSoundPresetId) {
        // The save entry is a command, not a sound, so it must not stay selected; the menu would
        // also not report a second choice of the same entry.
        soundMenu.setSelectedId(0, juce::dontSendNotification);
        SaveSoundCopy(CurrentSoundDocument(), "Preset");
    }
    if (id >= 1 && id < kFirstUserSoundId)
        LoadBankSound(id - 1);
    // The first user file has the ID kFirstUserSoundId and so index 0. Lower IDs turn negative and
    // are dropped by the check.
    const int userIndex = id - kFirstUserSoundId;
    if (userIndex >= 0 && userIndex < static_cast<int>(userSoundFiles.size()))
        OpenPatchAt(userSoundFiles[static_cast<size_t>(userIndex)]);
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
