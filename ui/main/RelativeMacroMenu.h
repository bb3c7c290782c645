#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"
#include "ui/main/StatusReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The context menu of a macro control (177..184): quick edits of the macro and its targets.
namespace kestrune::desktop {

inline constexpr dsp::ControlId kFirstMacroControl = 177; // macro slot k is control 177 + k
// The macro slot 0..7 of a macro control; -1 for every other control.
int MacroSlotOf(dsp::ControlId id);

// The menu for macro control `id`; empty for ids outside 177..184.
juce::PopupMenu BuildRelativeMacroMenu(const dsp::Patch& patch, dsp::ControlId id);

enum class MacroMenuOutcome {
    Nothing,     // unknown item or a choice that changed nothing
    Changed,     // the patch changed: push it to the session
    Pin,         // pin the macro to the playing surface
    Edit,        // open the macro editor
    TargetsFull  // a new target did not fit
};

// Applies a result of the macro menu to macro `id` − 177 of the patch.
MacroMenuOutcome ApplyRelativeMacroChoice(dsp::Patch& patch, dsp::ControlId id, int result);

// Status texts of the macro commands.
inline const StatusReport kMacroTargetsFull{"MACRO TARGETS FULL / 32 TARGETS", 90};
inline const StatusReport kMacroCapacityReached{"MACRO CAPACITY REACHED", 90};

} // namespace kestrune::desktop
