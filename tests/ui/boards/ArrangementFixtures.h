#pragma once
#include "ui/boards/ModuleArrangement.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace kestrune::desktop::testing {

using Ids = std::vector<dsp::ControlId>;
using Rect = juce::Rectangle<int>;

// A module with default-sized tiles for the given controls.
ModulePanelRecord Module(std::string section, std::string group, const Ids& tiles = {}, int kind = kNoVisualModule,
                         Ids visualIds = {});
// A module with one tile of the given size (a resized tile when it is not 128 x 148).
ModulePanelRecord ModuleWithTile(std::string section, std::string group, dsp::ControlId id, int width, int height);

// The page of one section of the panels, with every panel of that section as a member.
SectionPage Page(const std::vector<ModulePanelRecord>& panels, std::string name, int width, bool customised = false,
                 bool sourceRack = false);

// The request a board makes for these pinned controls (in tile order), every section open: the
// modules of the board order, with the visual modules that complete sets of controls get.
ModuleArrangementRequest RequestForPinned(const Ids& pinned, bool sourceRack = false, bool compact = false);

// Every control of one source's section as its board pins them.
Ids SubtractiveSection();
Ids FmSection(); // all twelve FM amounts included
Ids AdditiveSection();
Ids WavetableSection();
Ids WholeSoundSection();

// The index of the request panel with this group in this section; -1 when none.
int PanelIndex(const ModuleArrangementRequest& request, const std::string& section, const std::string& group);

} // namespace kestrune::desktop::testing
