#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrune::desktop::testing {

// One row of a popup menu as a test reads it; a submenu's rows are in `subMenu`.
struct MenuEntry {
    int itemId = 0;
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    bool sectionHeader = false;
    std::vector<MenuEntry> subMenu;
};

std::vector<MenuEntry> MenuItems(const juce::PopupMenu& menu);
// The first entry (submenus searched too) with that item id, or with that text; null when none.
const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& entries, int itemId);
const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& entries, const juce::String& text);

} // namespace kestrune::desktop::testing
