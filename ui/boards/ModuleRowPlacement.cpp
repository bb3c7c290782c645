/*
 * Turns rows of panel indices into pixel rectangles for one section and writes them to the shared
 * result, which must already have a slot for each index used. PlaceModuleRows walks the rows
 * downwards and offers each to ArrangeSpecialRow before falling back to PlaceDefaultRow. A default
 * row picks its widths, lays out each module at the origin, evens out the heights and only then
 * moves the modules into place. PlaceModule and OperatorModuleLayout divide up a size that is
 * already decided. On a customised page the user's sizes stand, and the fitting and stretching
 * steps are skipped.
 */
#include "ui/boards/ModuleRowPlacement.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

// A tile counts as default-sized when the first tile with its id is 128 x 148, or none has it.
bool IsDefaultSizedItem(const SectionPage& page, const ModuleItem& item)
{
    const ModuleTileSize* tile = FindFirstTile(page.panels, item.id);
    return tile == nullptr || tile->IsDefaultSize();
}

bool IsSingleVisualItem(const std::vector<ModuleItem>& items) { return items.size() == 1 && items.front().visual; }

// The last item counts a gap too, so two items of 82 give 176. Adding 14 to the sum therefore
// leaves the usual 20 for both sides.
int SumOfItemWidthsWithGaps(const std::vector<ModuleItem>& items)
{
    int sum = 0;
    for (const ModuleItem& item : items)
        sum += item.width + 6;
    return sum;
}

} // namespace

// Bounds and items move by the same offset, because layouts arrive with both measured from the
// module's own origin.
void StorePlacement(const PlacementContext& context, int panelIndex, PanelPlacement placed, int x, int y,
                    int rowOffset)
{
    const int dx = context.x0 + x;
    const int dy = context.y0 + rowOffset + y;
    placed.bounds.translate(dx, dy);
    for (juce::Rectangle<int>& item : placed.items)
        item.translate(dx, dy);
    context.result.panels[static_cast<std::size_t>(panelIndex)] = std::move(placed);
}

bool IsModulationRowPartner(const SectionPage& page, int a, int b)
{
    const std::string& title = page.Title(a);
    if (!TitleBeginsWith(title, "Operator "))
        return false;
    // "Operator 2" pairs only with "Modulation into operator 2", and only in this order of
    // arguments.
    return page.Title(b) == "Modulation into operator " + title.substr(title.find(' ') + 1);
}

int PlaceModuleRows(const PlacementContext& context, const std::vector<ModuleRow>& rows, int margin)
{
    const SectionPage& page = context.page;
    const int g = page.gap;
    int s = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ModuleRow& row = rows[i];
        // A returned height means the row is already placed; without one the default placement
        // below takes over.
        if (const std::optional<int> height = ArrangeSpecialRow(context, row, s)) {
            s += *height + g;
            continue;
        }
        int spacing = g;
        if (page.IsFm() && !page.customised && i + 1 < rows.size() && rows[i + 1].size() == row.size()) {
            const ModuleRow& next = rows[i + 1];
            bool partners = true;
            for (std::size_t k = 0; k < row.size(); ++k)
                partners = partners && IsModulationRowPartner(page, row[k], next[k]);
            if (partners)
                spacing = 4; // an operator row sits right above its modulation row
        }
        s += spacing + PlaceDefaultRow(context, row, s);
    }
    // Each row added a gap after itself, and the last one always adds g, so taking g off is exact:
    // rows of 100 and 90 with gap 12 give s = 214 and 202 before the margin. Outside a source rack
    // 40 more is added, even for no rows.
    const int height = rows.empty() ? 0 : margin + s - g;
    return height + (page.sourceRack ? 0 : 40);
}

std::vector<int> DefaultRowWidths(const SectionPage& page, const ModuleRow& row)
{
    const int W = page.width;
    const int n = static_cast<int>(row.size());
    std::vector<int> widths;
    for (int index : row) {
        const ModulePanelRecord& panel = page.Panel(index);
        int w = 0;
        if (!page.customised)
            w = PreferredModuleWidth(page, index);
        else if (panel.customSize && panel.customSize->first > 0)
            w = panel.customSize->first;
        else
            w = 20 + SumOfItemWidthsWithGaps(ModuleItemSizes(panel, W));
        // The page width is applied last, so it wins over the minimum of 120.
        widths.push_back(std::min(std::max(w, 120), W));
    }
    if (page.customised || row.empty())
        return widths;

    // For width 800, three modules and gap 12, b is 776 and share 258; the 2 pixels left over go
    // to the last module so that the row ends flush.
    const int b = W - (n - 1) * page.gap;
    const int share = b / std::max(n, 1);
    int sum = 0;
    for (int w : widths)
        sum += w;
    const ModulePanelRecord& first = page.Panel(row.front());
    const bool operatorRow = page.IsFm() && n >= 2
                             && (first.kind == kFmRoutingModule || TitleBeginsWith(first.group, "Operator "));
    const bool anyWider = std::any_of(widths.begin(), widths.end(), [share](int w) { return w > share; });
    // Preferred widths are kept here and only the spare space is split. With b = 500, widths 300
    // and 138 leave 62 spare and become 331 and 169, where equal shares of 250 would squeeze the
    // first. If the sum exceeds b nothing is added, and PlaceDefaultRow limits the widths.
    if (operatorRow || anyWider) {
        const int extra = std::max(b - sum, 0);
        for (int& w : widths)
            w += extra / n;
        widths.back() += extra % n;
    } else {
        std::fill(widths.begin(), widths.end(), share);
        widths.back() += b - share * n;
    }

    // A lone macro module is not stretched over the page: two default macros need 14 + 2 * 166 =
    // 346.
    if (page.IsSubtractive() && n == 1 && first.group == "Macros")
        widths.front() = std::min(std::max(14 + SumOfItemWidthsWithGaps(ModuleItemSizes(first, W)), 220), W);
    return widths;
}

PanelPlacement LayoutModuleInRow(const SectionPage& page, const ModuleRow& row, int panelIndex, int w)
{
    const ModulePanelRecord& panel = page.Panel(panelIndex);
    std::vector<ModuleItem> items = ModuleItemSizes(panel, w);
    const int n = static_cast<int>(items.size());
    const bool operatorTitle = TitleBeginsWith(panel.group, "Operator ");

    if (!page.customised && !items.empty()) {
        if (items.front().visual) {
            items.front().width = w - 20;
            int laterHeight = 90;
            if (page.IsFm() && operatorTitle) {
                items.front().height = 162;
                laterHeight = 82;
            } else if (page.IsFm() && (panel.kind == kEnvelopeModule || panel.kind == kFmRoutingModule)) {
                items.front().height = 224;
            }
            if (n >= 2)
                for (int i = 1; i < n; ++i)
                    if (IsDefaultSizedItem(page, items[static_cast<std::size_t>(i)])) {
                        // The tiles share one line under the visual: at w = 215 with three tiles,
                        // (215 - 18 - 14) / 3 = 61 each.
                        items[static_cast<std::size_t>(i)].width = (w - 6 * (n - 1) - 14) / (n - 1);
                        items[static_cast<std::size_t>(i)].height = laterHeight;
                    }
        } else {
            // Otherwise as many 82-pixel columns as fit, up to one per item: w = 278 with three
            // items gives 264 / 82 = 3 columns, each (278 - 18 - 14) / 3 = 82 wide. Resized tiles
            // keep their size and may wrap differently.
            int columns = 0;
            if (panel.group == "Character" && page.IsSubtractive() && row.size() >= 2
                && page.Title(row.front()) == "Filter")
                columns = 1;
            else if (TitleBeginsWith(panel.group, "Oscillator "))
                columns = 2;
            else
                columns = std::max(std::min((w - 14) / 82, n), 1);
            for (ModuleItem& item : items)
                if (IsDefaultSizedItem(page, item)) {
                    item.width = (w - 6 * columns - 14) / columns;
                    item.height = dsp::IsMacroControl(item.id) ? 116 : page.IsFm() ? 82 : 90;
                }
        }
    }

    // The fixed operator layout has exactly four places, one visual and three tiles, and ignores
    // the sizes set above.
    if (!page.customised && operatorTitle && n == 4 && items.front().visual && w > 194)
        return OperatorModuleLayout(w, 266);

    FlowBox box;
    box.width = w;
    box.height = page.customised && panel.customSize ? panel.customSize->second : 0;
    for (const ModuleItem& item : items)
        box.items.emplace_back(item.width, item.height);
    const int minWidth = page.customised ? 100 : 58;
    const int minHeight = page.customised ? 112 : page.IsFm() ? 82 : 90;
    // One box goes in, so one comes back, at the origin; 32 leaves room above the first line of
    // items.
    return LayoutBoardRows(w, {box}, 32, minWidth, minHeight).boxes.front();
}

int PlaceDefaultRow(const PlacementContext& context, const ModuleRow& row, int rowOffset)
{
    const SectionPage& page = context.page;
    const std::vector<int> widths = DefaultRowWidths(page, row);
    const int n = static_cast<int>(row.size());
    std::vector<PanelPlacement> layouts;
    std::vector<int> xs;
    int used = 0, rowHeight = 0;
    for (int i = 0; i < n; ++i) {
        // Each later module has 120 and a gap held back: at width 800, gap 12 and three modules,
        // the first may take up to 800 - 2 * 132 = 536. The floor of 120 is applied last and wins.
        const int avail = page.width - (n - i - 1) * (page.gap + 120) - used;
        const int w = std::max(std::min(avail, widths[static_cast<std::size_t>(i)]), 120);
        layouts.push_back(LayoutModuleInRow(page, row, row[static_cast<std::size_t>(i)], w));
        xs.push_back(used);
        rowHeight = std::max(rowHeight, layouts.back().bounds.getHeight());
        used += w + page.gap;
    }
    for (int i = 0; i < n; ++i) {
        PanelPlacement& layout = layouts[static_cast<std::size_t>(i)];
        const int grow = rowHeight - layout.bounds.getHeight();
        // Needs the final rowHeight, hence the second loop. Shorter modules grow to match the
        // tallest, but only a visual standing alone grows with its module; other items keep their
        // height.
        if (!page.customised && grow > 0) {
            layout.bounds.setHeight(rowHeight);
            const ModulePanelRecord& panel = page.Panel(row[static_cast<std::size_t>(i)]);
            if (IsSingleVisualItem(ModuleItemSizes(panel, layout.bounds.getWidth())) && layout.items.size() == 1)
                layout.items.front().setHeight(layout.items.front().getHeight() + grow);
        }
        StorePlacement(context, row[static_cast<std::size_t>(i)], std::move(layout), xs[static_cast<std::size_t>(i)],
                       0, rowOffset);
    }
    return rowHeight;
}

void PlaceModule(const PlacementContext& context, int panelIndex, int x, int y, int w, int h, int maxColumns,
                 int rowOffset)
{
    const SectionPage& page = context.page;
    const ModulePanelRecord& panel = page.Panel(panelIndex);
    const std::vector<ModuleItem> items = ModuleItemSizes(panel, w);
    PanelPlacement placed;
    placed.bounds = {0, 0, w, h};
    if (IsSingleVisualItem(items)) {
        const bool compactTitle = page.IsFm() && h <= 140
                                  && (panel.group == "Amp envelope" || panel.group == "Operator routing");
        const int top = compactTitle ? 24 : 32;
        placed.items.emplace_back(10, top, w - 20, h - top - (compactTitle ? 2 : 10));
    } else if (!items.empty()) {
        const int n = static_cast<int>(items.size());
        const int cols = std::max(std::min(n, maxColumns), 1);
        const int gridRows = (n + cols - 1) / cols;
        // 36 plus one gap per row covers the 32 above, the 10 below and the inner gaps: h = 240
        // with two rows gives (240 - 12 - 36) / 2 = 96.
        const int ih = (h - 6 * gridRows - 36) / gridRows;
        const bool fullRows = panel.group == "Harmonics" && page.sourceRack;
        for (int i = 0; i < n; ++i) {
            const int r = i / cols;
            // A short last row widens its tiles to fill the module: five items in three columns at
            // w = 300 are 89 wide, then 137 in the last row. Harmonics on a source rack keep the
            // full-row width instead.
            const int k = fullRows ? cols : std::min(n - r * cols, cols);
            const int iw = (w - 6 * k - 14) / k;
            placed.items.emplace_back(10 + (i % cols) * (iw + 6), 32 + r * (ih + 6), iw, ih);
        }
    }
    StorePlacement(context, panelIndex, std::move(placed), x, y, rowOffset);
}

// Puts the visual on the right and three tiles in a column on the left, in the item order of
// ModuleItemSizes. For 226 x 266 the column is 56 wide and the tiles are 72 high at 34, 110 and
// 186. Heights are differences of cumulative thirds, so rounding never adds up and the column ends
// at h - 8, level with the visual.
PanelPlacement OperatorModuleLayout(int w, int h)
{
    const int d = std::clamp(w / 4, 48, 76);
    const int a1 = (h - 50) / 3;
    const int a2 = (2 * h - 100) / 3;
    PanelPlacement layout;
    layout.bounds = {0, 0, w, h};
    layout.items = {{d + 12, 34, w - d - 20, h - 42},
                    {8, 34, d, a1},
                    {8, a1 + 38, d, a2 - a1},
                    {8, a2 + 42, d, (3 * h - 150) / 3 - a2}};
    return layout;
}

} // namespace kestrune::desktop
