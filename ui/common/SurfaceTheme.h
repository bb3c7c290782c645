#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>

namespace kestrune::desktop {

// The process-wide look of the editor. Only graphite and obsidian can be chosen; silver is a
// complete light variant that painters support but nothing selects.
enum class SurfaceTheme : std::uint8_t { Silver = 0, Graphite = 1, Obsidian = 2 };

// The theme in force; read once from "surface-theme.txt" in the settings folder on first use.
SurfaceTheme& CurrentSurfaceTheme();
// Makes `theme` current and stores its word in the settings file (a failed write is ignored).
void SetSurfaceTheme(SurfaceTheme theme);

juce::String SurfaceThemeName(SurfaceTheme theme); // any unknown value names "graphite"
SurfaceTheme ParseSurfaceTheme(const juce::String& text); // obsidian or graphite
// What the settings file says now: graphite when it is missing, unreadable or holds another word.
SurfaceTheme ReadSurfaceThemeSetting();

} // namespace kestrune::desktop
