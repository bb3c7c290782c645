/*
 * Shows an already scanned index as a tree and passes clicks on file rows to the file-browser
 * listeners. SetIndex replaces the root row, and each directory row creates its child rows from
 * the index nodes when it first opens. Rows refer to nodes inside the index, so each shares
 * ownership of it. They also call back into the tree for painting, clicks and selection, so the
 * tree must outlive them.
 */
#include "ui/browser/BrowserTree.h"

#include "ui/browser/BuildBrowserIndex.h"

namespace kestrune::desktop {

BrowserTree::Item::Item(BrowserTree& ownerTree, std::shared_ptr<const BrowserIndex> sharedIndex, const BrowserNode& shown)
    : owner(ownerTree), index(std::move(sharedIndex)), node(shown)
{
}

// A directory counts as openable even before its child rows exist, because opening it is what
// creates them.
bool BrowserTree::Item::mightContainSubItems() { return node.isDirectory; }

// The full path identifies a row in the saved openness state, which lets SetIndex match folders
// across two indexes.
juce::String BrowserTree::Item::getUniqueName() const { return ToFile(node.file).getFullPathName(); }

void BrowserTree::Item::itemOpennessChanged(bool isNowOpen)
{
    // Closed rows keep their children; without the count test, reopening a folder would add them
    // again.
    if (!isNowOpen || getNumSubItems() > 0)
        return;
    for (const BrowserNode& child : node.children)
        addSubItem(new Item(owner, index, child));
}

void BrowserTree::Item::paintItem(juce::Graphics& g, int width, int height)
{
    const juce::File file = ToFile(node.file);
    owner.getLookAndFeel().drawFileBrowserRow(g, width, height, file, file.getFileName(), nullptr,
                                              juce::String::fromUTF8(node.sizeText.c_str()),
                                              juce::String::fromUTF8(node.dateText.c_str()), node.isDirectory,
                                              isSelected(), getIndexInParent(), owner);
}

void BrowserTree::Item::itemClicked(const juce::MouseEvent& event)
{
    if (!node.isDirectory)
        owner.NotifyFileClicked(ToFile(node.file), event);
}

void BrowserTree::Item::itemDoubleClicked(const juce::MouseEvent&)
{
    if (node.isDirectory)
        setOpen(!isOpen());
}

void BrowserTree::Item::itemSelectionChanged(bool) { owner.sendSelectionChangeMessage(); }

BrowserTree::BrowserTree() : BrowserTree(std::make_unique<RowModel>()) {}

// The base class needs the list before the member rowModel exists, so the model arrives as an
// argument. Moving the pointer afterwards does not move the list.
BrowserTree::BrowserTree(std::unique_ptr<RowModel> model)
    : juce::TreeView(juce::String()), juce::DirectoryContentsDisplayComponent(model->list), rowModel(std::move(model))
{
    setRootItemVisible(false);
}

BrowserTree::~BrowserTree()
{
    // juce::TreeView does not own its root item, so it must let go of it before the item is
    // deleted.
    setRootItem(nullptr);
    rootItem.reset();
}

void BrowserTree::SetIndex(std::shared_ptr<const BrowserIndex> index)
{
    // Taken while the old rows still exist; false leaves the scroll position out.
    const std::unique_ptr<juce::XmlElement> openness = getOpennessState(false);
    setRootItem(nullptr);
    rootItem.reset();
    if (index == nullptr)
        return;
    // Moving the shared pointer below does not move the index, so this reference stays valid.
    const BrowserNode& tree = index->tree;
    rootItem = std::make_unique<Item>(*this, std::move(index), tree);
    setRootItem(rootItem.get());
    // The root row is hidden, so it must be open for the top-level rows to be created and seen.
    rootItem->setOpen(true);
    if (openness != nullptr)
        restoreOpennessState(*openness, false);
}

int BrowserTree::getNumSelectedFiles() const { return getNumSelectedItems(); }

juce::File BrowserTree::getSelectedFile(int index) const
{
    if (auto* item = dynamic_cast<Item*>(getSelectedItem(index)))
        return ToFile(item->Node().file);
    return {};
}

void BrowserTree::deselectAllFiles() { clearSelectedItems(); }

void BrowserTree::scrollToTop() { getViewport()->setViewPosition(0, 0); }

void BrowserTree::setSelectedFile(const juce::File& file)
{
    // Only rows created so far are searched; a file in a folder never opened ends with nothing
    // selected.
    clearSelectedItems();
    std::function<void(juce::TreeViewItem&)> visit = [&](juce::TreeViewItem& row) {
        if (auto* item = dynamic_cast<Item*>(&row); item != nullptr && ToFile(item->Node().file) == file)
            item->setSelected(true, false, juce::sendNotification);
        for (int i = 0; i < row.getNumSubItems(); ++i)
            visit(*row.getSubItem(i));
    };
    if (rootItem != nullptr)
        visit(*rootItem);
}

void BrowserTree::NotifyFileClicked(const juce::File& file, const juce::MouseEvent& event)
{
    // A listener may delete this tree; the checker then ends the round of calls.
    Component::BailOutChecker checker(this);
    listeners.callChecked(checker, [&](juce::FileBrowserListener& listener) { listener.fileClicked(file, event); });
}

} // namespace kestrune::desktop
