#pragma once
#include "ui/boards/ModuleArrangement.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace kestrune::desktop {

// Which modules of an arranged section share a row, row by row. Each architecture puts related
// modules side by side (the oscillators beside the waveform mix and the amp envelope, the four
// operators together, the filter beside its envelope) in the rows that the placement templates
// recognise; other modules are grouped by title class and packed by width; a section the user
// has resized keeps its own order.
std::vector<ModuleRow> BuildModuleRows(const SectionPage& page);

// The title class of a module; classes order the default rows, lower first.
int PanelTitleClass(const std::string& title);

// Modules grouped by title class and spread evenly over rows of each class's capacity.
std::vector<ModuleRow> DefaultModuleRows(const SectionPage& page, const std::vector<int>& indices);

// For each title in order, every member (in member order) with exactly that title.
std::vector<int> FindPanelsByTitle(const SectionPage& page, std::initializer_list<std::string_view> titles);

// Removes the indices from every row and drops the rows left empty.
void RemovePanelsFromRows(std::vector<ModuleRow>& rows, const std::vector<int>& indices);

// Appends the list as one row when it fits the page width, else as rows filled greedily.
void AddRowsThatFit(const SectionPage& page, std::vector<ModuleRow>& rows, const std::vector<int>& list);

// Appends the rows of the filter and character modules.
void LowerModuleRows(const SectionPage& page, std::vector<ModuleRow>& rows);

} // namespace kestrune::desktop
