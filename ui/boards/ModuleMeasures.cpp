/*
 * Works out how large modules and their items want to be, and flows boxes of items into rows.
 * ModuleItemSizes turns a panel into a list of item sizes, PreferredModuleWidth takes a module's
 * width from its title or from that list, and LayoutBoardRows wraps boxes across a width and items
 * inside each box. The functions keep no state between calls.
 */
#include "ui/boards/ModuleArrangement.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

bool Contains(const std::vector<dsp::ControlId>& ids, dsp::ControlId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Level, tune and fine tune of the two classic oscillators come first, in that order.
int OscillatorItemRank(dsp::ControlId id)
{
    switch (id) {
    case 158: case 161: return 0;
    case 159: case 162: return 1;
    case 160: case 163: return 2;
    default: return 3;
    }
}

} // namespace

bool TitleBeginsWith(const std::string& title, std::string_view prefix)
{
    return title.size() >= prefix.size() && title.compare(0, prefix.size(), prefix) == 0;
}

const ModuleTileSize* FindFirstTile(std::span<const ModulePanelRecord> panels, dsp::ControlId id)
{
    // The result points into a panel's tile vector, so it lasts only while that vector stays
    // unchanged.
    for (const ModulePanelRecord& panel : panels)
        for (const ModuleTileSize& tile : panel.tiles)
            if (tile.id == id)
                return &tile;
    return nullptr;
}

std::vector<ModuleItem> ModuleItemSizes(const ModulePanelRecord& panel, int width)
{
    std::vector<ModuleItem> items;
    const bool hasVisual = panel.kind != kNoVisualModule;
    if (hasVisual)
        items.push_back({dsp::kNoControl, panel.kind == kWaveBlendModule ? 330 : 280, 184, true});

    bool allDefault = true;
    for (const ModuleTileSize& tile : panel.tiles) {
        if (Contains(panel.ids, tile.id))
            continue; // the visual module edits it
        // A tile at the stored default of 128 x 148 takes a standard size here, while a resized
        // tile keeps its own and turns off the oscillator fitting below.
        if (tile.IsDefaultSize()) {
            const bool macro = dsp::IsMacroControl(tile.id);
            items.push_back({tile.id, macro ? 160 : 82, macro ? 144 : 90, false});
        } else {
            items.push_back({tile.id, tile.width, tile.height, false});
            allDefault = false;
        }
    }

    // 38 is 20 for the sides plus three gaps of 6: a width of 420 gives 382 / 4 = 95, while 246
    // gives 52 and is raised to 88.
    if (allDefault && items.size() == 4 && (panel.group == "Oscillator 1" || panel.group == "Oscillator 2"))
        for (ModuleItem& item : items)
            item.width = std::clamp((width - 38) / 4, 88, 100);

    // The visual spans up to three tiles and their gaps: three of 82 make 258, raised to 260, and
    // a module width of 246 then caps it at 226.
    if (hasVisual && items.size() >= 3) {
        const std::size_t last = std::min<std::size_t>(items.size(), 4);
        int sum = 0;
        for (std::size_t i = 1; i < last; ++i)
            sum += items[i].width + (i > 1 ? 6 : 0);
        items[0].width = std::min(std::max(sum, 260), std::max(width - 20, 200));
    }

    if (TitleBeginsWith(panel.group, "Oscillator "))
        std::stable_sort(items.begin(), items.end(), [](const ModuleItem& a, const ModuleItem& b) {
            return OscillatorItemRank(a.id) < OscillatorItemRank(b.id);
        });
    return items;
}

int PreferredModuleWidth(const SectionPage& page, int panelIndex)
{
    const ModulePanelRecord& panel = page.Panel(panelIndex);
    const std::string& title = panel.group;
    if (title == "Oscillator 1" || title == "Oscillator 2")
        return 246;
    if (page.IsFm()) {
        if (TitleBeginsWith(title, "Operator "))
            return 215;
        if (panel.kind == kFmRoutingModule)
            return 224;
        if (title == "Filter envelope")
            return 186;
        if (title == "Amp envelope" || title == "Filter")
            return 170;
        if (title == "Character" || title == "Vibrato" || title == "Layer weight" || title == "Level and sends")
            return 120;
    }

    const std::vector<ModuleItem> items = ModuleItemSizes(panel, page.width);
    int w = 0;
    // Four edited ids give 232 + 12 + 20 = 264, and three stay at the 260 floor. Without a visual,
    // three tiles give 278 and five reach the 450 cap, which a resized tile can still push past
    // below.
    if (!items.empty() && items.front().visual) {
        const int g = static_cast<int>(panel.ids.size());
        w = std::max(260, 58 * g + 4 * std::max(g - 1, 0) + 20);
    } else {
        const int n = static_cast<int>(items.size());
        w = std::clamp(82 * n + 6 * std::max(n - 1, 0) + 20, 138, 450);
    }
    for (const ModuleItem& item : items) {
        if (item.visual)
            continue;
        const ModuleTileSize* tile = FindFirstTile(page.panels, item.id);
        if (tile != nullptr && !tile->IsDefaultSize())
            w = std::max(w, item.width + 20);
    }
    return w;
}

FlowLayout LayoutBoardRows(int width, const std::vector<FlowBox>& boxes, int topInset, int minItemWidth,
                           int minItemHeight)
{
    FlowLayout layout;
    // The floor of 120 keeps the bounds of the box width clamp in order, which std::clamp
    // requires.
    const int W = std::max(width, 120);
    int x = 0, y = 0, rowHeight = 0;
    for (const FlowBox& box : boxes) {
        int autoWidth = std::min(static_cast<int>(box.items.size()), 3) * 134 + 20;
        for (const auto& [itemWidth, itemHeight] : box.items)
            autoWidth = std::max(autoWidth, std::clamp(itemWidth, 100, 600) + 20);
        const int boxWidth = std::clamp(box.width > 0 ? box.width : autoWidth, 120, W);
        // Testing x > 0 keeps the first box of a row in place, so a wrap never leaves an empty row
        // behind.
        if (x > 0 && x + boxWidth > W) {
            x = 0;
            y += rowHeight + 10;
            rowHeight = 0;
        }

        PanelPlacement placed;
        int ix = 10, iy = topInset, lineHeight = 0;
        for (const auto& [itemWidth, itemHeight] : box.items) {
            const int iw = std::min(std::max(itemWidth, minItemWidth), boxWidth - 20);
            const int ih = std::min(std::max(itemHeight, minItemHeight), 360);
            if (ix > 10 && ix + iw > boxWidth - 10) {
                ix = 10;
                iy += lineHeight + 6;
                lineHeight = 0;
            }
            // Items use the same coordinates as the boxes, not positions relative to their own
            // box, so both need the same shift when moved.
            placed.items.emplace_back(x + ix, y + iy, iw, ih);
            ix += iw + 6;
            lineHeight = std::max(lineHeight, ih);
        }
        // The given height is a minimum: the box grows until its last line and 10 pixels below it
        // fit.
        const int boxHeight = std::max(std::clamp(box.height, 0, 1800), iy + lineHeight + 10);
        placed.bounds = {x, y, boxWidth, boxHeight};
        layout.boxes.push_back(std::move(placed));
        rowHeight = std::max(rowHeight, boxHeight);
        layout.height = std::max(layout.height, y + boxHeight);
        x += boxWidth + 10;
    }
    return layout;
}

} // namespace kestrune::desktop
