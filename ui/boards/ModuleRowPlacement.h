#pragma once
#include "ui/boards/ModuleArrangement.h"

#include <optional>
#include <vector>

namespace kestrune::desktop {

// Where the rows of one arranged section go: each row is laid out by the fixed template of its
// architecture when it has one (proportions and fixed heights), else as a default row whose
// modules share the width by their preferred widths.

// The section being placed and the result being filled. Positions handed to the functions below
// are relative to (x0, y0 + row offset); stored rectangles are moved by that.
struct PlacementContext {
    const SectionPage& page;
    ModuleArrangement& result;
    int x0 = 0; // the section margin
    int y0 = 0; // the section's top plus its header
};

// Places every row and returns the section height (its header included).
int PlaceModuleRows(const PlacementContext& context, const std::vector<ModuleRow>& rows, int margin);

// Places a row by its template and returns its height; none when no template applies.
std::optional<int> ArrangeSpecialRow(const PlacementContext& context, const ModuleRow& row, int rowOffset);
int PlaceDefaultRow(const PlacementContext& context, const ModuleRow& row, int rowOffset);
std::vector<int> DefaultRowWidths(const SectionPage& page, const ModuleRow& row);
// One module of a default row at width w, at the origin.
PanelPlacement LayoutModuleInRow(const SectionPage& page, const ModuleRow& row, int panelIndex, int w);
// The module at (x, y, w, h) with its items in a grid of at most maxColumns columns.
void PlaceModule(const PlacementContext& context, int panelIndex, int x, int y, int w, int h, int maxColumns,
                 int rowOffset);
// An FM operator: its graph to the right of a column of three dials.
PanelPlacement OperatorModuleLayout(int w, int h);
// b is the modulation module of operator a ("Operator 2" and "Modulation into operator 2").
bool IsModulationRowPartner(const SectionPage& page, int a, int b);

// Stores a placement made at the origin of the current row.
void StorePlacement(const PlacementContext& context, int panelIndex, PanelPlacement placed, int x, int y,
                    int rowOffset);

} // namespace kestrune::desktop
