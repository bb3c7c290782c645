#pragma once
#include "model/ControlId.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::desktop {

// The records of the module arrangement: where a non-compact board puts its modules, their items
// and its section frames for one width. All sizes are integer pixels in the board canvas's
// coordinates; every division truncates toward zero.

inline constexpr int kDefaultTileWidth = 128;
inline constexpr int kDefaultTileHeight = 148;

// Visual module kinds.
enum ModuleKind : int {
    kNoVisualModule = 0,
    kEnvelopeModule = 1,
    kFilterModule = 2,
    kCharacterModule = 3,
    kWaveBlendModule = 4,
    kFmRoutingModule = 5,
    kAdditiveSpectrumModule = 6,
    kWavetableModule = 7,
};

struct ModuleTileSize {
    dsp::ControlId id = dsp::kNoControl;
    int width = kDefaultTileWidth;
    int height = kDefaultTileHeight;

    bool IsDefaultSize() const { return width == kDefaultTileWidth && height == kDefaultTileHeight; }
};

// One module: a module path of the board with its visual module and tiles.
struct ModulePanelRecord {
    std::string section;
    std::string group; // the module's title
    int kind = kNoVisualModule;
    std::vector<dsp::ControlId> ids;                // controls the visual module edits
    std::optional<std::pair<int, int>> customSize;  // width and height the user gave the module
    std::vector<ModuleTileSize> tiles;              // in tile order
};

struct SectionRecord {
    std::string name;
    bool open = true;
    std::optional<int> layoutBottom; // largest bottom edge stored by the layout editor
};

struct ModuleArrangementRequest {
    std::vector<ModulePanelRecord> panels; // in module order
    std::vector<SectionRecord> sections;   // in section order
    bool compact = false;
    bool layoutEditing = false;
    bool sourceRack = false;
    int sectionGap = 12;
};

struct PanelPlacement {
    juce::Rectangle<int> bounds;
    std::vector<juce::Rectangle<int>> items;
};

struct SectionFrame {
    std::string name;
    juce::Rectangle<int> bounds;
};

struct ModuleArrangement {
    std::vector<PanelPlacement> panels; // one per request panel; empty when not arranged
    int height = 0;
    std::vector<SectionFrame> sections; // one per section record; none on compact boards
};

// One item of a module: a tile, or the visual module (id kNoControl).
struct ModuleItem {
    dsp::ControlId id = dsp::kNoControl;
    int width = 0;
    int height = 0;
    bool visual = false;
};

// One section while it is arranged.
struct SectionPage {
    std::span<const ModulePanelRecord> panels; // every panel of the request
    std::string name;
    int width = 0;
    int gap = 12;
    std::vector<int> members; // indices into panels of this section's records, in request order
    bool customised = false;  // the user resized a module or a tile of this section
    bool sourceRack = false;

    bool Is(const char* section) const { return name == section; }
    bool IsFm() const { return Is("FM"); }
    bool IsSubtractive() const { return Is("SUBTRACTIVE"); }
    const ModulePanelRecord& Panel(int index) const { return panels[static_cast<std::size_t>(index)]; }
    const std::string& Title(int index) const { return Panel(index).group; }
};

using ModuleRow = std::vector<int>;

// A box of the two-level flow: a width and height (0 or less: none given) and its item sizes.
struct FlowBox {
    int width = 0;
    int height = 0;
    std::vector<std::pair<int, int>> items; // width, height
};

struct FlowLayout {
    std::vector<PanelPlacement> boxes; // in box order, items in item order
    int height = 0;
};

// The items of a module at a width: the visual module first, then each tile it does not edit.
std::vector<ModuleItem> ModuleItemSizes(const ModulePanelRecord& panel, int width);
// The width a module asks for in a default row.
int PreferredModuleWidth(const SectionPage& page, int panelIndex);
// Boxes flowing in rows across width, each box's items flowing in lines inside it.
FlowLayout LayoutBoardRows(int width, const std::vector<FlowBox>& boxes, int topInset, int minItemWidth,
                           int minItemHeight);

// The arrangement of a board for the width available to its content.
ModuleArrangement ArrangeSourceModules(const ModuleArrangementRequest& request, int width);

// True when a title is at least as long as the prefix and starts with it.
bool TitleBeginsWith(const std::string& title, std::string_view prefix);
// The first tile with the id among all panels, in request order; null when none has it.
const ModuleTileSize* FindFirstTile(std::span<const ModulePanelRecord> panels, dsp::ControlId id);

} // namespace kestrune::desktop
