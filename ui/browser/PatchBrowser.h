#pragma once
#include "io/FactorySound.h"
#include "io/browser/BrowserIndex.h"
#include "io/jobs/Request.h"
#include "model/PatchDocument.h"
#include "ui/browser/BrowserTree.h"
#include "ui/browser/BuildBrowserIndex.h"
#include "ui/browser/PatchTagRewrite.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrune::desktop {

// The patch library panel: MY FILES as a folder tree (or, with a tag chosen, a flat list of the
// matching patches of every subfolder) and FACTORY SOUNDS as a list. Folder scans, patch reads
// and tag rewrites run on the background executors; a 20 ms timer polls them while any is
// pending. Nothing here touches a file on the message thread.
class PatchBrowser : public juce::Component,
                     public juce::FileBrowserListener,
                     public juce::ListBoxModel,
                     public juce::Timer {
public:
    using TagChange = PatchTagChange;

    explicit PatchBrowser(BrowserIndexer indexer);
    ~PatchBrowser() override;

    void SetFactorySounds(const std::vector<io::FactorySound>& sounds);
    // Scans the current folder again (the remembered one before any scan finished).
    void ScanTags();
    // Cancels a pending read ("READ CANCELLED"); nothing when none is pending.
    void CancelRead();
    // True from the start of a tag rewrite until its outcome is taken.
    bool IsSavingTags() const { return tagSavePending; }

    std::function<void(const juce::File&, const io::PatchDocument&)> onPatchLoaded;
    std::function<void()> onClose;
    std::function<void()> onSaveAsPreset;
    std::function<void()> onTagSaveChanged;
    std::function<void()> onLoadStarted;
    std::function<void(int)> onFactorySoundChosen;
    std::function<void(const juce::File&, const std::vector<std::string>&, const std::vector<std::string>&)>
        onTagsChanged;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void selectionChanged() override {}
    void fileClicked(const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked(const juce::File&) override {}
    void browserRootChanged(const juce::File&) override {}

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;

    void timerCallback() override;

private:
    void LoadFile(const juce::File& file, bool forTagEditing);
    void ChooseFolder();
    void SetFolder(const juce::File& folder);
    void RebuildTagFilter();
    void RefreshList();
    void EditSelectedTags();
    void ShowTagEditor(const juce::File& file, const io::PatchDocument& document);
    bool SaveTags(const juce::File& file, const std::vector<std::string>& newTags,
                  const std::vector<std::string>& expectedTags);

    void TakeScan();
    void TakeRead();
    void TakeTagChange();
    bool OnFactorySounds() const;
    juce::String FilterText() const;
    bool CanEditTagsOf(const juce::File& file) const; // ignoring a pending rewrite
    void SetStatus(const juce::String& text);
    void ShowFolderName();

    BrowserTree tree;
    juce::File currentFolder;
    juce::TextButton folderButton{"FOLDER..."};
    juce::TextButton refreshButton{"REFRESH"};
    juce::TextButton closeButton{"X"};
    juce::TextButton filesButton{"FILES / FOLDERS  +"};
    bool showFolders = false;
    juce::Label folderLabel;
    juce::Label statusLabel;
    juce::ComboBox locationBox;
    juce::ComboBox tagFilterBox;
    juce::TextButton tagsButton{"TAGS..."};
    juce::TextButton savePresetButton{"SAVE AS NEW PRESET..."};
    juce::ListBox list{"Tagged sounds", this};
    std::vector<BrowserPatchEntry> factoryEntries;
    std::vector<BrowserPatchEntry> userEntries;
    std::vector<BrowserPatchEntry> visibleRows;
    juce::File selectedFile;
    BrowserIndexer indexer;
    jobs::Request<BrowserIndex> scanRequest;
    jobs::Request<io::PatchDocument> readRequest;
    jobs::Request<TagChange> tagRequest;
    juce::File pendingReadFile;
    bool readForTagEditing = false;
    bool readPending = false;
    bool tagSavePending = false;
    bool scanPending = false;
    bool tooDeep = false;

};

} // namespace kestrune::desktop
