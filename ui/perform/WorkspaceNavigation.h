#pragma once
#include <cstdint>

namespace kestrune::desktop {

// Where the playing surface stands: the selected source and which overlays are open.
class WorkspaceNavigation {
public:
    WorkspaceNavigation();

    // The selected source slot: 0, 1, 2 or 4.
    std::uint64_t SourceSlot() const { return sourceSlot; }
    void CloseOverlays(bool alsoSection);
    void CloseSection() {}
    void OpenControls(bool open) { controlsOpen = open; }

private:
    std::uint64_t sourceSlot = 0;
    bool controlsOpen = false;
};

} // namespace kestrune::desktop
