// The patch library panel in the main window: its callbacks, the BROWSE button and its column.
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {

// Wires the panel's callbacks to the window. Loads end in LoadDocumentIntoSession or
// LoadBankSound, and the BROWSE button flips browserShown through ShowBrowser, the same path the
// panel's own close uses.
void MainComponent::ConfigureBrowser()
{
    browser.onPatchLoaded = [this](const juce::File& file, const io::PatchDocument& document) {
        io::PatchDocument loaded = document;
        // A document without a stored name takes the file's, so "Pad.kestrune" becomes "Pad".
        if (loaded.name.empty())
            loaded.name = file.getFileNameWithoutExtension().toStdString();
        // A refused load leaves here, before the OPEN status could claim success.
        if (!LoadDocumentIntoSession(std::move(loaded), file))
            return;
        ShowStatus("OPEN / " + file.getFileName(), 100);
        ReclaimKeyboardFocus();
    };
    browser.SetFactorySounds(factorySounds);
    browser.onClose = [this] { ShowBrowser(false); };
    browser.onSaveAsPreset = [this] { SaveSoundCopy(CurrentSoundDocument(), "Preset"); };
    browser.onTagSaveChanged = [this] { UpdateUndoButtons(); };
    browser.onLoadStarted = [this] { CancelLearn(); };
    browser.onFactorySoundChosen = [this](int index) {
        LoadBankSound(index);
        ReclaimKeyboardFocus();
    };
    browser.onTagsChanged = [this](const juce::File& file, const std::vector<std::string>& oldTags,
                                   const std::vector<std::string>& newTags) { EditPatchTags(file, oldTags, newTags); };
    browseButton.onClick = [this] { ShowBrowser(!browserShown); };
}

void MainComponent::ShowBrowser(bool shown)
{
    // Set before resized(), so that layout pass already sees the new state.
    browserShown = shown;
    if (!shown)
        browser.CancelRead(); // a hidden panel loads nothing
    resized();
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
