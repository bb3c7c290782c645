/*
 * Keeps the theme in one static value, loaded from a one-word settings file on first access.
 * SetSurfaceTheme changes the value in memory first and then writes the word, so the choice holds
 * for this run even if it cannot be stored.
 */
#include "ui/common/SurfaceTheme.h"

#include "host/SettingsFolder.h"
#include "ui/common/UiServices.h"

namespace kestrune::desktop {
namespace {

juce::File SurfaceThemeFile() { return GetSettingsFolder().getChildFile("surface-theme.txt"); }

} // namespace

juce::String SurfaceThemeName(SurfaceTheme theme)
{
    switch (theme) {
    case SurfaceTheme::Silver: return "silver";
    case SurfaceTheme::Obsidian: return "obsidian";
    case SurfaceTheme::Graphite: break;
    }
    return "graphite";
}

SurfaceTheme ParseSurfaceTheme(const juce::String& text)
{
    // Case and surrounding space do not matter, so " Obsidian " matches; "silver" gives Graphite
    // like any other word.
    return text.trim().toLowerCase() == "obsidian" ? SurfaceTheme::Obsidian : SurfaceTheme::Graphite;
}

SurfaceTheme ReadSurfaceThemeSetting()
{
    // loadFileAsString gives empty text for a missing or unreadable file.
    return ParseSurfaceTheme(SurfaceThemeFile().loadFileAsString());
}

SurfaceTheme& CurrentSurfaceTheme()
{
    static SurfaceTheme theme = ReadSurfaceThemeSetting();
    return theme;
}

void SetSurfaceTheme(SurfaceTheme theme)
{
    CurrentSurfaceTheme() = theme;
    const auto file = SurfaceThemeFile();
    // An existing folder counts as success, so this leaves early only when the folder cannot be
    // made.
    if (!file.getParentDirectory().createDirectory())
        return;
    // The bare word, 8-bit, no byte-order mark and no line end.
    const auto word = SurfaceThemeName(theme).toStdString();
    CurrentUiServices().WriteFileAtomically(file, juce::MemoryBlock(word.data(), word.size()));
}

} // namespace kestrune::desktop
