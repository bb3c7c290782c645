// The window's layout settings files: read once at start, written after layout changes and at
// the end.
#include "ui/main/MainComponent.h"

#include "host/SettingsFolder.h"
#include "ui/main/LayoutSettingsFiles.h"

namespace kestrune::desktop {

// Restores the window's view, sizes and inspector order from the settings folder, and writes them
// back. Sizes or an order that the files don't supply leave the members at their present values.
// The view flags are read and stored here only when `bridge` is null, while viewMode itself is
// loaded in either case.
void MainComponent::LoadLayoutSettings()
{
    const juce::File folder = GetSettingsFolder();
    const StoredLayoutSettings stored = ReadLayoutSettings(folder);
    viewMode = stored.viewMode;
    if (bridge == nullptr) { // the plug-in's view comes with its host state
        performView = true;
        classicView = viewMode == 1;
        modellingShown = viewMode >= 2;
        // Modes from 3 up also choose a panel of the heritage view: viewMode 4 opens panel 1.
        if (viewMode >= 3)
            heritageView.ShowLayoutPanel(viewMode - 3);
        workspace.ShowClassic(classicView);
    }
    LoadVisualDetail();
    if (stored.sizes) {
        keyHeight = stored.sizes->keyHeight;
        browserWidth = stored.sizes->browserWidth;
        inspectorRowHeight = stored.sizes->inspectorRowHeight;
    }
    layoutFilePath = stored.layoutFile;
    if (stored.inspectorOrder)
        std::copy(stored.inspectorOrder->begin(), stored.inspectorOrder->end(), std::begin(inspectorOrder));
}

void MainComponent::SaveLayoutSettings()
{
    session.MarkEdited("Layout edit");
    std::array<int, 12> order{};
    // The copy has no bounds check of its own, so the array must stay as long as inspectorOrder.
    std::copy(std::begin(inspectorOrder), std::end(inspectorOrder), order.begin());
    WriteLayoutSettings(GetSettingsFolder(), order, {keyHeight, browserWidth, inspectorRowHeight}, viewMode,
                        layoutFilePath);
    SaveWorkspaceMode();
}

void MainComponent::SaveWorkspaceMode()
{
    if (bridge == nullptr)
        WriteWorkspaceMode(GetSettingsFolder(), performView, viewMode);
}

} // namespace kestrune::desktop
