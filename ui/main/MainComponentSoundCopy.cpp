// Saving the current sound as a new sound file beside it, leaving the current sound as it is,
// and the offer to switch to a copy just saved.
#include "ui/main/MainComponent.h"
#include "ui/main/PatchFileRules.h"
#include "ui/main/VariationCommands.h"

#include "host/SectionPresets.h"
#include "io/PatchFile.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {

// Built from a fresh capture of the session, so it carries edits that no file holds yet. The
// captured state is a heap temporary that lives until the conversion returns.
io::PatchDocument MainComponent::CurrentSoundDocument()
{
    return DocumentFromHostState(*std::make_unique<plugin::HostState>(CaptureSessionState()));
}

// Only proposes a name and opens the dialog; the writing happens later in SaveNewSoundFile. The
// document is held by value, so edits made while the dialog is open do not reach the saved copy.
void MainComponent::SaveSoundCopy(io::PatchDocument document, const juce::String& suffix, bool offerSwitch)
{
    // Characters that a file name cannot hold are removed: "Pad/1" with the suffix "variation"
    // gives "Pad1 - variation".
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
    // If the proposed name is already taken, a number in brackets is added, so the dialog does not
    // start on an existing file.
    request.initial = folder.getNonexistentChildFile(prefix, ".kestrune", true);
    CurrentUiServices().ChooseFile(
        request, [safe = juce::Component::SafePointer<MainComponent>(this), copy = std::move(document),
                  offerSwitch](juce::File file) {
            if (safe != nullptr)
                safe->SaveNewSoundFile(copy, file, offerSwitch);
        });
}

// The open sound's own file and name are not touched here. A throw from the write skips the menu
// refresh and the switch offer, and its text goes to the status line.
void MainComponent::SaveNewSoundFile(io::PatchDocument document, const juce::File& chosen, bool offerSwitch)
{
    if (chosen == juce::File())
        return; // the dialog was cancelled
    try {
        const juce::File file = PatchSaveTarget(chosen);
        // The name inside the document follows the file name, so a copy saved as "Bass 2.kestrune"
        // is named "Bass 2" whatever the source sound was called.
        document.name = file.getFileNameWithoutExtension().toStdString();
        io::WritePatchFile(std::filesystem::path(file.getFullPathName().toStdString()), document);
        AddPresetLocation("Sounds", file);
        PopulateSoundMenu();
        browser.ScanTags();
        ShowStatus("NEW SOUND SAVED / " + file.getFileName(), 120);
        if (offerSwitch)
            OfferSwitchToNewSound(std::move(document), file);
    } catch (const std::exception& error) {
        ShowStatus("SAVE ERROR / " + juce::String::fromUTF8(error.what()), 120);
    }
    ReclaimKeyboardFocus();
}

void MainComponent::OfferSwitchToNewSound(io::PatchDocument document, juce::File file)
{
    auto* window = new juce::AlertWindow(
        "New sound saved",
        juce::String::fromUTF8(document.name.c_str()) + " is saved. Switch to it, or stay with the current A/B exploration?",
        juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(&SharedLookAndFeel());
    // The button values are what FinishSpawnChoice tests: Escape gives 0 and stays, Return gives 1
    // and switches.
    window->addButton("Stay here", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window->addButton("Switch to new sound", 1, juce::KeyPress(juce::KeyPress::returnKey));
    // Modal without blocking: the answer arrives later, and the window deletes itself.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [safe = juce::Component::SafePointer<MainComponent>(this),
                                 copy = std::move(document), file = std::move(file)](int result) {
                                    if (safe != nullptr)
                                        safe->FinishSpawnChoice(result, copy, file);
                                }),
                            true);
}

void MainComponent::FinishSpawnChoice(int result, io::PatchDocument document, const juce::File& file)
{
    if (result == 1) {
        // Taken before the document is moved into the load below, because the status line still
        // needs it afterwards.
        const juce::String name = juce::String::fromUTF8(document.name.c_str());
        // A failed load ends here, so no edit is committed and no success message is shown.
        if (!LoadDocumentIntoSession(std::move(document), file))
            return;
        CommitEdit();
        ShowStatus("SPAWNED SOUND / " + name, 120);
    } else {
        // Closing the dialog any other way keeps the exploration too.
        ShowStatus("SOUND SAVED / CONTINUING THIS EXPLORATION", 120);
    }
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
