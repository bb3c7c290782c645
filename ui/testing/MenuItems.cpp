/*
 * Copies a juce::PopupMenu into plain MenuEntry values and searches such copies. Submenus are read
 * by recursion, so the copy keeps the menu's tree shape. Lookups return pointers into the caller's
 * vector, which must outlive them and stay unchanged while they are used.
 */
#include "ui/testing/MenuItems.h"

namespace kestrune::desktop::testing {

std::vector<MenuEntry> MenuItems(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();) {
        const auto& item = it.getItem();
        MenuEntry entry;
        entry.itemId = item.itemID;
        entry.text = item.text;
        entry.enabled = item.isEnabled;
        entry.ticked = item.isTicked;
        entry.separator = item.isSeparator;
        entry.sectionHeader = item.isSectionHeader;
        if (item.subMenu != nullptr)
            entry.subMenu = MenuItems(*item.subMenu);
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

template <typename Match>
const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const Match& match)
{
    // Depth first: an entry is tested before its submenu, and that submenu before the next
    // sibling, so with duplicates the first in reading order wins.
    for (const auto& entry : entries) {
        if (match(entry))
            return &entry;
        if (const auto* inner = FindEntry(entry.subMenu, match))
            return inner;
    }
    return nullptr;
}

} // namespace

const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& entries, int itemId)
{
    return FindEntry(entries, [itemId](const MenuEntry& e) { return !e.separator && e.itemId == itemId; });
}

const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& entries, const juce::String& text)
{
    return FindEntry(entries, [&text](const MenuEntry& e) { return e.text == text; });
}

} // namespace kestrune::desktop::testing
