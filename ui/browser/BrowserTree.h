#pragma once
#include "io/browser/BrowserIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrune::desktop {

// The patch browser's folder tree: the node tree of an index scanned already, so opening a
// folder never touches the disk. File rows are drawn by the look-and-feel's file-browser row
// painter; clicks on file rows reach the registered juce::FileBrowserListeners.
class BrowserTree : public juce::TreeView, public juce::DirectoryContentsDisplayComponent {
public:
    class Item : public juce::TreeViewItem {
    public:
        Item(BrowserTree& owner, std::shared_ptr<const BrowserIndex> index, const BrowserNode& node);

        bool mightContainSubItems() override;
        juce::String getUniqueName() const override;
        void itemOpennessChanged(bool isNowOpen) override;
        void paintItem(juce::Graphics& g, int width, int height) override;
        void itemClicked(const juce::MouseEvent& event) override;
        void itemDoubleClicked(const juce::MouseEvent& event) override;
        void itemSelectionChanged(bool isNowSelected) override;

        const BrowserNode& Node() const { return node; }

    private:
        BrowserTree& owner;
        std::shared_ptr<const BrowserIndex> index; // keeps `node` alive
        const BrowserNode& node;
    };

    BrowserTree();
    ~BrowserTree() override;

    // Shows `index`, replacing every row; folders open before (same path) open again.
    void SetIndex(std::shared_ptr<const BrowserIndex> index);

    int getNumSelectedFiles() const override;
    juce::File getSelectedFile(int index) const override;
    void deselectAllFiles() override;
    void scrollToTop() override;
    void setSelectedFile(const juce::File& file) override;

private:
    // The display-component base needs a contents list; it is never given a folder and its
    // thread never runs.
    struct RowModel {
        juce::TimeSliceThread thread{"Unused browser row model"};
        juce::DirectoryContentsList list{nullptr, thread};
    };

    // The framework's own click message is sent only for a list showing an existing folder.
    void NotifyFileClicked(const juce::File& file, const juce::MouseEvent& event);

    std::unique_ptr<RowModel> rowModel;
    std::unique_ptr<Item> rootItem;

    BrowserTree(std::unique_ptr<RowModel> model);
};

} // namespace kestrune::desktop
