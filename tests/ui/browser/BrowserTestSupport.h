#pragma once
// Helpers for the patch browser's tests: a patch library in a real temp tree, waiting on the
// message loop, and the panel's children by type and text.
#include "tests/io/browser/LibraryTree.h"
#include "ui/browser/BuildBrowserIndex.h"
#include "ui/browser/PatchBrowser.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/SyntheticMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop::testing {

// Pumps the message loop until `done` holds or `timeoutMs` has passed; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        PumpMessages(5);
    }
    return true;
}

template <typename T>
std::vector<T*> ChildrenOf(juce::Component& parent)
{
    std::vector<T*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
    return found;
}

inline juce::TextButton& Button(juce::Component& parent, const juce::String& text)
{
    for (auto* button : ChildrenOf<juce::TextButton>(parent))
        if (button->getButtonText() == text)
            return *button;
    ADD_FAILURE() << "no button " << text;
    static juce::TextButton none;
    return none;
}

// The panel's labels in member order: the folder name, then the status.
inline juce::String Status(PatchBrowser& browser) { return ChildrenOf<juce::Label>(browser).at(1)->getText(); }
inline juce::String FolderName(PatchBrowser& browser) { return ChildrenOf<juce::Label>(browser).at(0)->getText(); }
// The combo boxes in member order: location, then tag filter.
inline juce::ComboBox& LocationBox(PatchBrowser& browser) { return *ChildrenOf<juce::ComboBox>(browser).at(0); }
inline juce::ComboBox& TagFilterBox(PatchBrowser& browser) { return *ChildrenOf<juce::ComboBox>(browser).at(1); }
inline BrowserTree& Tree(PatchBrowser& browser) { return *ChildrenOf<BrowserTree>(browser).at(0); }
inline juce::ListBox& List(PatchBrowser& browser) { return *ChildrenOf<juce::ListBox>(browser).at(0); }

// Selects the filter item with this text, as a user's choice does (with notification).
inline void ChooseTag(PatchBrowser& browser, const juce::String& text)
{
    auto& box = TagFilterBox(browser);
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText(i) == text)
            return box.setSelectedId(box.getItemId(i), juce::sendNotificationSync);
    ADD_FAILURE() << "no tag " << text;
}

// An indexer that scans `root` for the first (remembered-folder) scan, and the given folder after.
inline BrowserIndexer ScanningFirst(std::filesystem::path root)
{
    return [root](const juce::File& folder, bool remember, std::stop_token stop) {
        return BuildBrowserIndex(folder == juce::File() ? ToFile(root) : folder, remember, stop);
    };
}

// A real press reaches a tree row's component and is handed, as a mouse listener's event, to the
// tree's content component; synthetic presses go to the row's component alone. Letting the rows
// pass presses through sends them to the content component as the real route does.
inline void PassRowPressesToTree(BrowserTree& tree)
{
    for (int i = 0; i < tree.getNumRowsInTree(); ++i)
        if (auto* row = tree.getItemComponent(tree.getItemOnRow(i)))
            row->setInterceptsMouseClicks(false, false);
}

// Clicks row `row` of the visible tree or list, in the browser's coordinates.
inline void ClickRow(PatchBrowser& browser, int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

// The centre of row `row` of the visible tree or list, in the browser's coordinates.
inline juce::Point<float> RowCentre(PatchBrowser& browser, int row)
{
    auto& list = List(browser);
    if (list.isVisible())
        return list.getBounds().toFloat().getTopLeft() + juce::Point<float>(40.0f, 24.0f + 48.0f * row);
    return Tree(browser).getBounds().toFloat().getTopLeft() + juce::Point<float>(40.0f, 10.0f + 20.0f * row);
}

inline void ClickRow(PatchBrowser& browser, int row, juce::ModifierKeys mods)
{
    PassRowPressesToTree(Tree(browser));
    Click(browser, RowCentre(browser, row), mods);
}

// A browser sized like the main window's column, with its first scan finished.
struct ScannedBrowser {
    explicit ScannedBrowser(BrowserIndexer indexer) : browser(std::move(indexer))
    {
        browser.setSize(300, 640);
        EXPECT_TRUE(PumpUntil([this] { return !browser.isTimerRunning(); }));
        PumpMessages(0); // the tree builds its row components asynchronously
    }
    PatchBrowser browser;
};

} // namespace kestrune::desktop::testing
