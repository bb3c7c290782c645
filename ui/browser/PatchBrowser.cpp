/*
 * Runs the patch library panel and hands slow work to executors. Scans, patch reads and tag
 * rewrites each have a request and a pending flag; starting one sets its flag and the timer, and
 * timerCallback takes finished outcomes until no flag is set. A finished scan fills the tree and
 * userEntries, from which RebuildTagFilter derives the tag menu and RefreshList the visible rows
 * and the status line. Clicks set selectedFile and, for saved patches, lead to LoadFile, which
 * serves both loading and tag editing.
 */
#include "ui/browser/PatchBrowser.h"

#include "io/PatchFile.h"
#include "io/PatchTags.h"
#include "io/browser/BrowserNames.h"
#include "io/core/OperationCancelled.h"
#include "io/jobs/Executors.h"
#include "ui/common/PanelPainters.h"
#include "ui/common/ThemeColours.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiServices.h"
#include "ui/common/UiFont.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

constexpr int kPollMs = 20;
// Item ids of locationBox; juce::ComboBox reserves 0 for "nothing selected".
constexpr int kMyFiles = 1;
constexpr int kFactorySounds = 2;

juce::String Utf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

juce::String ErrorText(const std::exception_ptr& error)
{
    // A stored exception can only be examined by throwing it again. One not derived from
    // std::exception gives empty text, so the status then shows just its prefix.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return juce::String::fromUTF8(caught.what());
    } catch (...) {
        return {};
    }
}

void Unfocusable(juce::Component& component)
{
    component.setWantsKeyboardFocus(false);
    component.setMouseClickGrabsKeyboardFocus(false);
}

} // namespace

PatchBrowser::PatchBrowser(BrowserIndexer browserIndexer) : indexer(std::move(browserIndexer))
{
    setComponentID("patch-browser");
    // Added hidden, unlike the children below; resized() shows it only under MY FILES.
    addChildComponent(filesButton);
    filesButton.setComponentID("browser-files");
    Unfocusable(filesButton);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &tree, &folderButton, &refreshButton, &closeButton, &folderLabel, &statusLabel, &locationBox,
             &tagFilterBox, &tagsButton, &savePresetButton, &list}) {
        addAndMakeVisible(*child);
        Unfocusable(*child);
    }
    savePresetButton.setComponentID("browser-save-preset");
    locationBox.addItem("MY FILES", kMyFiles);
    locationBox.addItem("FACTORY SOUNDS", kFactorySounds);
    locationBox.setSelectedId(kMyFiles, juce::dontSendNotification);

    filesButton.onClick = [this] {
        showFolders = !showFolders;
        filesButton.setButtonText(showFolders ? "FILES / FOLDERS  -" : "FILES / FOLDERS  +");
        resized();
    };
    // The selection is dropped as well, so TAGS cannot act on a file chosen in the other location.
    locationBox.onChange = [this] {
        CancelRead();
        selectedFile = juce::File();
        tagsButton.setEnabled(false);
        RebuildTagFilter();
    };
    tagFilterBox.onChange = [this] { RefreshList(); };
    tagsButton.onClick = [this] { EditSelectedTags(); };
    savePresetButton.onClick = [this] {
        if (onSaveAsPreset)
            onSaveAsPreset();
    };
    folderButton.onClick = [this] { ChooseFolder(); };
    refreshButton.onClick = [this] { ScanTags(); };
    closeButton.onClick = [this] {
        CancelRead();
        if (onClose)
            onClose();
    };

    tagsButton.setEnabled(false);
    tagsButton.setTooltip("Edit comma-separated tags on the selected saved patch");
    list.setRowHeight(48);
    ApplyAccentColours(savePresetButton, AccentColour(3));
    tree.addListener(this);
    tree.setRootItemVisible(false);
    folderLabel.setFont(MakeUiFont(11.0f));
    statusLabel.setFont(MakeUiFont(11.0f));
    statusLabel.setText("CLICK TO LOAD\n.kestrune = patch", juce::dontSendNotification);
    ScanTags();
}

PatchBrowser::~PatchBrowser()
{
    // The jobs capture copies and never this panel, so one that is still running after its cancel
    // does not touch a destroyed object.
    stopTimer();
    scanRequest.Cancel();
    readRequest.Cancel();
    tagRequest.Cancel();
    // The list and the tree point back to this panel and are destroyed after this body, so both
    // are detached here.
    list.setModel(nullptr);
    tree.removeListener(this);
}

void PatchBrowser::SetFactorySounds(const std::vector<io::FactorySound>& sounds)
{
    factoryEntries.clear();
    // The position in `sounds` is stored as factoryIndex, so a click still reports the right sound
    // when a tag filter has shifted the rows. An index of 0 or more also marks the entry as a
    // factory sound.
    for (std::size_t i = 0; i < sounds.size(); ++i)
        factoryEntries.push_back({sounds[i].name, {}, sounds[i].tags, static_cast<std::int32_t>(i)});
    RebuildTagFilter();
}

void PatchBrowser::ScanTags()
{
    // A newer scan replaces the older one, whose result must not arrive afterwards.
    scanRequest.Cancel();
    const juce::File folder = currentFolder;
    // Set before RefreshList, which picks the "READING PATCH TAGS..." status from this flag.
    scanPending = true;
    RefreshList();
    // The job gets its own copies of the indexer and the folder because it runs on another thread.
    // The first scan passes an empty File and false; once TakeScan has filled currentFolder, later
    // scans pass that folder and true, which remembers it.
    scanRequest = jobs::ScanExecutor().Submit<BrowserIndex>(
        [scan = indexer, folder](std::stop_token stop) { return scan(folder, folder != juce::File(), stop); });
    startTimer(kPollMs);
}

void PatchBrowser::CancelRead()
{
    if (!readPending)
        return;
    readRequest.Cancel();
    readPending = false;
    SetStatus("READ CANCELLED");
}

void PatchBrowser::LoadFile(const juce::File& file, bool forTagEditing)
{
    // Refused before CancelRead, so a tag edit attempted during a rewrite does not disturb a
    // running read. Ordinary loads are still allowed.
    if (forTagEditing && tagSavePending)
        return;
    // Comes before the extension test: clicking a file that is not a patch also drops the pending
    // read.
    CancelRead();
    if (!HasPatchExtension(ToPath(file)))
        return;
    if (!forTagEditing && onLoadStarted)
        onLoadStarted();
    // There is one read at a time. These members describe it for TakeRead and must change together
    // with readRequest.
    pendingReadFile = file;
    readForTagEditing = forTagEditing;
    readPending = true;
    SetStatus("READING / " + file.getFileName());
    // The read itself does not receive the stop token, so it is tested on both sides; a cancel
    // during the read discards the document.
    readRequest = jobs::DocumentExecutor().Submit<io::PatchDocument>([file](std::stop_token stop) {
        core::ThrowIfCancelled(stop);
        io::PatchDocument document = io::ReadPatchFile(ToPath(file));
        core::ThrowIfCancelled(stop);
        return document;
    });
    startTimer(kPollMs);
}

void PatchBrowser::ChooseFolder()
{
    FileRequest request;
    request.title = "Choose your patches folder";
    request.initial = currentFolder;
    request.folder = true;
    // The panel may be gone when the chooser answers, hence the SafePointer. An empty File leaves
    // the current folder as it is.
    CurrentUiServices().ChooseFile(request, [safe = juce::Component::SafePointer<PatchBrowser>(this)](juce::File chosen) {
        if (safe != nullptr && chosen != juce::File())
            safe->SetFolder(chosen);
    });
}

void PatchBrowser::SetFolder(const juce::File& folder)
{
    CancelRead();
    // Set silently so that onChange does not run; its clean-up is done here directly.
    locationBox.setSelectedId(kMyFiles, juce::dontSendNotification);
    selectedFile = juce::File();
    tagsButton.setEnabled(false);
    currentFolder = folder;
    tooDeep = false;
    userEntries.clear();
    // An index holding only the new root clears the old folder's rows at once, without waiting for
    // the scan.
    auto empty = std::make_shared<BrowserIndex>();
    empty->root = ToPath(folder);
    empty->tree.file = empty->root;
    empty->tree.isDirectory = true;
    tree.SetIndex(std::move(empty));
    ShowFolderName();
    ScanTags();
}

void PatchBrowser::ShowFolderName()
{
    folderLabel.setText(currentFolder.getFileName(), juce::dontSendNotification);
    folderLabel.setTooltip(currentFolder.getFullPathName());
}

bool PatchBrowser::OnFactorySounds() const { return locationBox.getSelectedId() == kFactorySounds; }

juce::String PatchBrowser::FilterText() const
{
    // Id 1 is "ALL TAGS" and 0 means nothing selected, so only ids from 2 upwards name a tag.
    return tagFilterBox.getSelectedId() >= 2 ? tagFilterBox.getText() : juce::String();
}

bool PatchBrowser::CanEditTagsOf(const juce::File& file) const
{
    return !OnFactorySounds() && HasPatchExtension(ToPath(file));
}

void PatchBrowser::RebuildTagFilter()
{
    // Read before the box is cleared below. If the rebuilt menu lacks this tag, the choice falls
    // back to "ALL TAGS".
    const juce::String remembered = FilterText();
    std::vector<std::string> tags;
    // Duplicates are found by exact comparison, so tags that differ only in case keep separate
    // menu items.
    for (const BrowserPatchEntry& entry : OnFactorySounds() ? factoryEntries : userEntries)
        for (const std::string& tag : entry.tags)
            if (std::find(tags.begin(), tags.end(), tag) == tags.end())
                tags.push_back(tag);
    std::sort(tags.begin(), tags.end(),
              [](const std::string& a, const std::string& b) { return CompareIgnoringCase(a, b) < 0; });
    tagFilterBox.clear(juce::dontSendNotification);
    tagFilterBox.addItem("ALL TAGS", 1);
    int selected = 1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const juce::String tag = Utf8(tags[i]);
        // Tag ids follow "ALL TAGS": with the tags "Bass" and "Lead", "Bass" gets 2 and "Lead"
        // gets 3.
        tagFilterBox.addItem(tag, static_cast<int>(i) + 2);
        if (remembered.isNotEmpty() && tag == remembered)
            selected = static_cast<int>(i) + 2;
    }
    // Set silently because RefreshList follows anyway; a notification would refresh twice.
    tagFilterBox.setSelectedId(selected, juce::dontSendNotification);
    RefreshList();
}

void PatchBrowser::RefreshList()
{
    const bool factory = OnFactorySounds();
    const juce::String filterText = FilterText();
    const std::vector<std::string> filter = io::ParseTagList(filterText.toStdString());
    visibleRows.clear();
    for (const BrowserPatchEntry& entry : factory ? factoryEntries : userEntries) {
        // An empty filter passes every entry, since all_of over no elements is true.
        const bool passes = std::all_of(filter.begin(), filter.end(), [&](const std::string& tag) {
            return std::find(entry.tags.begin(), entry.tags.end(), tag) != entry.tags.end();
        });
        if (passes)
            visibleRows.push_back(entry);
    }
    // Row numbers may now stand for other entries, so the old highlight is removed; selectedFile
    // is kept.
    list.deselectAllRows();
    list.updateContent();
    // The list and the tree share the same bounds, so exactly one of them is shown.
    const bool listShown = factory || filterText.isNotEmpty();
    list.setVisible(listShown);
    tree.setVisible(!listShown);
    tagsButton.setEnabled(!tagSavePending && CanEditTagsOf(selectedFile));

    const juce::String rows(static_cast<int>(visibleRows.size()));
    // The first case that applies wins: factory sounds hide the scan state, and a running scan
    // hides the match count.
    if (factory)
        SetStatus(rows + " SOUNDS / CLICK TO LOAD");
    else if (scanPending)
        SetStatus("READING PATCH TAGS...");
    else if (tooDeep)
        SetStatus("Some folders are too deeply nested.\nChoose a deeper folder to include them.");
    else if (filterText.isNotEmpty())
        SetStatus(rows + " MATCHES / INCLUDING SUBFOLDERS");
    else
        SetStatus("CLICK TO LOAD / RIGHT-CLICK PATCH TO TAG");
    // The location decides which folder controls take up space, so the layout has to follow.
    resized();
}

void PatchBrowser::EditSelectedTags()
{
    // The file is read again first, so the editor opens with the tags in the file and not those of
    // the last scan. TakeRead then calls ShowTagEditor.
    if (!tagSavePending && HasPatchExtension(ToPath(selectedFile)))
        LoadFile(selectedFile, true);
}

void PatchBrowser::ShowTagEditor(const juce::File& file, const io::PatchDocument& document)
{
    if (tagSavePending)
        return;
    // The tags just read travel with the dialog and reach the rewrite as expectedTags, beside the
    // user's new list.
    CurrentUiServices().ShowTextDialog(
        "Patch tags", file.getFileName() + " / comma-separated tags", Utf8(io::JoinTags(document.tags)),
        [safe = juce::Component::SafePointer<PatchBrowser>(this), file, expected = document.tags](bool saved,
                                                                                                juce::String text) {
            if (saved && safe != nullptr)
                safe->SaveTags(file, io::ParseTagList(text.toStdString()), expected);
        });
}

bool PatchBrowser::SaveTags(const juce::File& file, const std::vector<std::string>& newTags,
                            const std::vector<std::string>& expectedTags)
{
    // Tested again because the dialog answers later, when another rewrite may have started. A
    // refused call returns false and changes nothing.
    if (tagSavePending)
        return false;
    // Set before onTagSaveChanged, so a handler that asks IsSavingTags gets true.
    tagSavePending = true;
    tagsButton.setEnabled(false);
    if (onTagSaveChanged)
        onTagSaveChanged();
    tagRequest = jobs::DocumentExecutor().Submit<TagChange>([file, newTags, expectedTags](std::stop_token stop) {
        return ReplacePatchTags(file, newTags, expectedTags, stop);
    });
    startTimer(kPollMs);
    return true;
}

void PatchBrowser::SetStatus(const juce::String& text) { statusLabel.setText(text, juce::dontSendNotification); }

void PatchBrowser::fileClicked(const juce::File& file, const juce::MouseEvent& event)
{
    // Stored first because EditSelectedTags works on selectedFile, not on an argument.
    selectedFile = file;
    tagsButton.setEnabled(!tagSavePending && HasPatchExtension(ToPath(file)));
    // A right click never loads; it opens the tag editor if the button's conditions hold.
    if (event.mods.isRightButtonDown()) {
        if (tagsButton.isEnabled())
            EditSelectedTags();
        return;
    }
    LoadFile(file, false);
}

int PatchBrowser::getNumRows() { return static_cast<int>(visibleRows.size()); }

void PatchBrowser::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // juce::ListBox may ask for rows past the last entry; those stay unpainted.
    if (row < 0 || row >= getNumRows())
        return;
    const ThemePalette palette = CurrentThemePalette();
    if (selected)
        g.fillAll(palette.control);
    const BrowserPatchEntry& entry = visibleRows[static_cast<std::size_t>(row)];
    g.setColour(palette.text);
    g.setFont(MakeUiFont(12.0f));
    // In the 48-pixel row the name covers 3 to 26 and the tags 26 to 44.
    g.drawFittedText(Utf8(entry.name), 7, 3, width - 14, 23, juce::Justification::centredLeft, 1);
    g.setColour(palette.mutedText);
    g.setFont(MakeUiFont(10.0f));
    g.drawFittedText(Utf8(io::JoinTags(entry.tags)), 7, 26, width - 14, 18, juce::Justification::centredLeft, 1);
    juce::ignoreUnused(height);
}

void PatchBrowser::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (row < 0 || row >= getNumRows())
        return;
    const BrowserPatchEntry entry = visibleRows[static_cast<std::size_t>(row)];
    // A negative factoryIndex marks a saved patch. Factory entries carry an empty path, so
    // selectedFile becomes an empty File for them.
    const bool saved = entry.factoryIndex < 0;
    selectedFile = ToFile(entry.file);
    tagsButton.setEnabled(!tagSavePending && saved);
    if (event.mods.isRightButtonDown()) {
        if (saved)
            EditSelectedTags();
        return;
    }
    if (saved)
        LoadFile(selectedFile, false);
    else if (onFactorySoundChosen)
        onFactorySoundChosen(entry.factoryIndex);
}

void PatchBrowser::timerCallback()
{
    TakeScan();
    TakeRead();
    TakeTagChange();
    // Tested after all three outcomes are taken: a finished tag rewrite starts a new scan, whose
    // flag keeps the timer running.
    if (!scanPending && !readPending && !tagSavePending)
        stopTimer();
}

void PatchBrowser::TakeScan()
{
    auto outcome = scanRequest.TryTake();
    if (!outcome)
        return;
    // Cleared before RebuildTagFilter, whose refresh would otherwise still show the reading
    // status.
    scanPending = false;
    if (outcome->error) {
        // The tree and the entries keep their previous content when a scan fails.
        SetStatus("FOLDER ERROR / " + ErrorText(outcome->error));
        return;
    }
    auto index = std::make_shared<BrowserIndex>(std::move(*outcome->value));
    // The index names the folder really scanned, which is how the panel learns the remembered
    // folder after its first scan.
    currentFolder = ToFile(index->root);
    tooDeep = index->tooDeep;
    ShowFolderName();
    // The patches are moved out first: the tree needs only the nodes, and after SetIndex this
    // pointer no longer holds the index.
    userEntries = std::move(index->patches);
    tree.SetIndex(std::move(index));
    RebuildTagFilter();
}

void PatchBrowser::TakeRead()
{
    auto outcome = readRequest.TryTake();
    if (!outcome)
        return;
    // Cleared before the callbacks, so a CancelRead called from one finds nothing pending and
    // leaves the status alone.
    readPending = false;
    if (outcome->error) {
        SetStatus("OPEN ERROR / " + ErrorText(outcome->error));
        return;
    }
    if (readForTagEditing)
        ShowTagEditor(pendingReadFile, *outcome->value);
    else if (onPatchLoaded)
        onPatchLoaded(pendingReadFile, *outcome->value);
}

void PatchBrowser::TakeTagChange()
{
    auto outcome = tagRequest.TryTake();
    if (!outcome)
        return;
    if (outcome->error) {
        SetStatus("TAGS ERROR / " + ErrorText(outcome->error));
    } else {
        const TagChange& change = *outcome->value;
        if (onTagsChanged)
            onTagsChanged(change.file, change.oldTags, change.newTags);
        // The file's tags have changed, so userEntries and the tag menu are rebuilt from a new
        // scan. After an error there is no scan, and the error text stays visible.
        ScanTags();
    }
    // Still set during ScanTags above, whose refresh therefore disabled the tags button. It is
    // cleared before onTagSaveChanged so that IsSavingTags returns false there, and the button is
    // then set anew.
    tagSavePending = false;
    if (onTagSaveChanged)
        onTagSaveChanged();
    tagsButton.setEnabled(CanEditTagsOf(selectedFile));
}

void PatchBrowser::paint(juce::Graphics& g)
{
    PaintPanelFrame(g, getLocalBounds().toFloat());
    g.setColour(CurrentThemePalette().outline);
    g.drawVerticalLine(getWidth() - 1, 0.0f, static_cast<float>(getHeight()));
}

void PatchBrowser::resized()
{
    // Each strip is cut from what the previous one left, so the order of the calls is the order on
    // screen.
    auto area = getLocalBounds().reduced(8);
    auto top = area.removeFromTop(32);
    closeButton.setBounds(top.removeFromRight(28));
    locationBox.setBounds(top.withTrimmedRight(4));

    const bool myFiles = !OnFactorySounds();
    filesButton.setVisible(myFiles);
    folderButton.setVisible(myFiles && showFolders);
    refreshButton.setVisible(myFiles && showFolders);
    folderLabel.setVisible(myFiles && showFolders);
    // These controls use 87 pixels of height with the folders open (30 + 32 + 25), 30 with them
    // closed and none for factory sounds.
    if (myFiles) {
        filesButton.setBounds(area.removeFromTop(30).reduced(0, 2));
        if (showFolders) {
            auto row = area.removeFromTop(32);
            refreshButton.setBounds(row.removeFromRight(78).reduced(2));
            folderButton.setBounds(row.reduced(2));
            folderLabel.setBounds(area.removeFromTop(25));
        }
    }
    auto tagRow = area.removeFromTop(32);
    tagsButton.setBounds(tagRow.removeFromRight(68).reduced(1));
    tagFilterBox.setBounds(tagRow.reduced(1));
    // Cut from the bottom up: the save button is lowest, with the status text above it.
    savePresetButton.setBounds(area.removeFromBottom(30).reduced(0, 2));
    statusLabel.setBounds(area.removeFromBottom(52));
    const auto rows = area.reduced(0, 4);
    tree.setBounds(rows);
    list.setBounds(rows);
}

} // namespace kestrune::desktop
