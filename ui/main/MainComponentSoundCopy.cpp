// Saving the current sound as a new sound file beside it, leaving the current sound as it is.
#include "ui/main/MainComponent.h"
#include "ui/main/PatchFileRules.h"
#include "ui/main/VariationCommands.h"

#include "host/SectionPresets.h"
#include "io/PatchFile.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {

io::PatchDocument MainComponent::CurrentSoundDocument()
{
    return DocumentFromHostState(*std::make_unique<plugin::HostState>(CaptureSessionState()));
}

void MainComponent::SaveSoundCopy(io::PatchDocument document, const juce::String& suffix)
{
    juce::String prefix = juce::File::createLegalFileName(juce::String::fromUTF8(document.name.c_str()) + " - " + suffix);
    if (prefix.isEmpty())
        prefix = "Kestrune sound";
    const juce::File folder = soundFile.existsAsFile()
                                ? soundFile.getParentDirectory()
                                : juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    FileRequest request;
    request.save = true;
    request.title = "Save a new Kestrune sound";
    request.filters = "*.kestrune";
    request.initial = folder.getNonexistentChildFile(prefix, ".kestrune", true);
    CurrentUiServices().ChooseFile(
        request, [safe = juce::Component::SafePointer<MainComponent>(this), copy = std::move(document)](juce::File file) {
            if (safe != nullptr)
                safe->SaveNewSoundFile(copy, file);
        });
}

void MainComponent::SaveNewSoundFile(io::PatchDocument document, const juce::File& chosen)
{
    if (chosen == juce::File())
        return; // the dialog was cancelled
    try {
        const juce::File file = PatchSaveTarget(chosen);
        document.name = file.getFileNameWithoutExtension().toStdString();
        io::WritePatchFile(std::filesystem::path(file.getFullPathName().toStdString()), document);
        AddPresetLocation("Sounds", file);
        PopulateSoundMenu();
        browser.ScanTags();
        ShowStatus("NEW SOUND SAVED / " + file.getFileName(), 120);
    } catch (const std::exception& error) {
        ShowStatus("SAVE ERROR / " + juce::String::fromUTF8(error.what()), 120);
    }
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
