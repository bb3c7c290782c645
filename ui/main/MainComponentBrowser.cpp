// The patch library panel in the main window: its callbacks, the BROWSE button and its column.
#include "ui/main/MainComponent.h"

namespace kestrune::desktop {

void MainComponent::ConfigureBrowser()
{
    browser.onPatchLoaded = [this](const juce::File& file, const io::PatchDocument& document) {
        io::PatchDocument loaded = document;
        if (loaded.name.empty())
            loaded.name = file.getFileNameWithoutExtension().toStdString();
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
    browserShown = shown;
    if (!shown)
        browser.CancelRead(); // a hidden panel loads nothing
    resized();
    ReclaimKeyboardFocus();
}

void MainComponent::LayoutBrowser(juce::Rectangle<int>& area)
{
    browser.setVisible(browserShown);
    if (!browserShown)
        return;
    const int width = std::min(std::max(getWidth() / 2, 180), browserWidth);
    const bool overlay = performView && !classicView && !modellingShown && area.getWidth() - width <= 945;
    const juce::Rectangle<int> slice = overlay ? area.withWidth(width) : area.removeFromLeft(std::min(area.getWidth(), width));
    browser.setBounds(slice.getX() + 4, area.getY() + 2, std::max(slice.getWidth() - 8, 0), std::max(area.getHeight() - 4, 0));
    if (overlay)
        browser.toFront(false);
}

} // namespace kestrune::desktop
