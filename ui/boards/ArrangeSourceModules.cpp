/*
 * Turns a board request and a width into panel places, section frames and a total height. A
 * compact board is one flow of boxes and gets no section frames. Otherwise the sections stack
 * downwards: an open one gathers its member panels into a page, whose rows are placed with the
 * shared result at hand, and the height that comes back pushes the next section down.
 */
#include "ui/boards/ModuleArrangement.h"
#include "ui/boards/ModuleRowPlacement.h"
#include "ui/boards/ModuleRows.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

// A box board: every module is one flow box of its tiles, the first filling the first row.
void ArrangeCompactModules(const ModuleArrangementRequest& request, int width, ModuleArrangement& result)
{
    std::vector<FlowBox> boxes;
    for (const ModulePanelRecord& panel : request.panels) {
        FlowBox box;
        if (panel.customSize) {
            box.width = panel.customSize->first;
            box.height = panel.customSize->second;
        }
        for (const ModuleTileSize& tile : panel.tiles)
            box.items.emplace_back(tile.width, tile.height);
        boxes.push_back(std::move(box));
    }
    // This comes after the custom size, so a resized first module keeps its height but not its
    // width.
    if (!boxes.empty())
        boxes.front().width = width;
    FlowLayout flow = LayoutBoardRows(width, boxes, 6, 100, 112);
    // Boxes were pushed in panel order, so index i is the same panel on both sides.
    for (std::size_t i = 0; i < flow.boxes.size(); ++i)
        result.panels[i] = std::move(flow.boxes[i]);
    result.height = flow.height;
}

// A resized module, or a resized tile other than a macro, makes the section keep its own order.
bool IsCustomised(const ModulePanelRecord& panel)
{
    return panel.customSize.has_value() || std::any_of(panel.tiles.begin(), panel.tiles.end(), [](const ModuleTileSize& tile) {
               return !dsp::IsMacroControl(tile.id) && !tile.IsDefaultSize();
           });
}

} // namespace

ModuleArrangement ArrangeSourceModules(const ModuleArrangementRequest& request, int width)
{
    ModuleArrangement result;
    result.panels.resize(request.panels.size());
    if (request.compact) {
        ArrangeCompactModules(request, width, result);
        return result;
    }

    // A width of 130 gives a margin of 5, 144 or more gives 12, and 120 or less gives 0.
    const int margin = request.sourceRack ? 0 : std::clamp((width - 120) / 2, 0, 12);
    const int header = request.sourceRack ? 0 : 40;
    const int pageWidth = std::max(width - 2 * margin, 120);
    int y = 0;
    for (const SectionRecord& section : request.sections) {
        // A closed section keeps this height, which is 0 in the source rack.
        int h = header;
        if (request.layoutEditing || section.open) {
            SectionPage page;
            page.panels = request.panels;
            page.name = section.name;
            page.width = pageWidth;
            page.gap = request.sectionGap;
            page.sourceRack = request.sourceRack;
            for (std::size_t i = 0; i < request.panels.size(); ++i)
                if (request.panels[i].section == section.name) {
                    // Members are indexes into request.panels, which result.panels matches in
                    // size.
                    page.members.push_back(static_cast<int>(i));
                    page.customised = page.customised || IsCustomised(request.panels[i]);
                }
            const PlacementContext context{page, result, margin, y + header};
            h = PlaceModuleRows(context, BuildModuleRows(page), margin);
            // The stored bottom can only raise the height: with header 40, bottom 200 and margin
            // 12 it is at least 252.
            if (section.layoutBottom)
                h = std::max(h, header + *section.layoutBottom + margin);
        }
        // A frame spans the full width; a negative width (a board not laid out yet) frames nothing.
        result.sections.push_back({section.name, {0, y, std::max(width, 0), h}});
        // Taken before the gap is added, so no gap trails the last section.
        result.height = y + h;
        y += h + request.sectionGap;
    }
    return result;
}

} // namespace kestrune::desktop
