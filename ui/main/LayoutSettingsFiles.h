#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace kestrune::desktop {

// The window's own layout kept between runs in small text files of the settings folder: the
// inspector order, the three layout sizes, the view mode, the current layout file and, in the
// standalone program, the PERFORMANCE or DESIGN choice.
struct LayoutSizes {
    int keyHeight = 162, browserWidth = 258, inspectorRowHeight = 136;
};

struct StoredLayoutSettings {
    int viewMode = 0;                  // 0..5
    std::optional<LayoutSizes> sizes;  // clamped; none when no file gives three numbers
    juce::File layoutFile;             // empty unless the file names an absolute path
    std::optional<std::array<int, 12>> inspectorOrder; // only a permutation of 0..11
};

// Missing, empty or unreadable files leave their part at its start value.
StoredLayoutSettings ReadLayoutSettings(const juce::File& settingsFolder);

// Writes the order, the sizes, the view mode and the layout file; write errors are not reported.
void WriteLayoutSettings(const juce::File& settingsFolder, const std::array<int, 12>& inspectorOrder,
                         const LayoutSizes& sizes, int viewMode, const juce::File& layoutFile);

// The standalone program's view choice: "workspace-mode-v1.txt" and the view mode.
void WriteWorkspaceMode(const juce::File& settingsFolder, bool performView, int viewMode);

} // namespace kestrune::desktop
