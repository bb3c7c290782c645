#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The context menu of every control: its contents from the patch, and what an item id means.
namespace kestrune::desktop {

struct ModulationMenu {
    juce::PopupMenu menu;
    int releaseStage = -1;            // 0..4 for the release controls, else -1
    std::vector<int> assignmentSlots; // route slots of the "EDIT ASSIGNMENTS" submenus, in menu order
};

// The release-stage index a release control stands for (shared, slot 0, 1, 2, 4); -1 for others.
int ReleaseStageOfControl(dsp::ControlId id);

// The menu for one control with a descriptor; `tempo` is the BPM its tempo texts use.
ModulationMenu BuildModulationMenu(const dsp::Patch& patch, dsp::ControlId id, float tempo);

enum class ModulationMenuAction {
    None, ReleaseStage, NewMacro, AddToMacro, TempoDivision, AssignSource, EditExpression, MidiLearn,
    ClearModulation, Pin, Connections, ToggleLock, AddRhythm, RouteArp, EngineSignal, Assignment,
    Smoothing
};

struct ModulationMenuChoice {
    ModulationMenuAction action = ModulationMenuAction::None;
    int index = 0;  // macro, division, source kind, lane, engine source or assignment number
    int detail = 0; // the assignment item offset or the smoothing division
    bool operator==(const ModulationMenuChoice&) const = default;
};

// What a result of the menu asks for; item ids outside the menu's ranges give None.
ModulationMenuChoice DecodeModulationMenuResult(int result);

} // namespace kestrune::desktop
