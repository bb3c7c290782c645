#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

// The edits of a control's modulation routes behind its context menu, on a patch.
namespace kestrune::desktop {

// Short source names of the routes, kinds 0..9 ("ENV" ... "EXPRESSION"); "MOD" for others.
juce::String ModulationSourceLabel(int kind);

enum class AssignOutcome { Mapped, Reenabled, NoFreeRoute };
// Points a route of source kind 0..7 at a control: re-enables a disabled route of that kind,
// sets an enabled one anew, or takes the first free route. NoFreeRoute leaves the patch alone.
AssignOutcome AssignModulationRoute(dsp::Patch& patch, dsp::ControlId id, std::uint8_t kind);

// Resets every modulation route aimed at the control to the default record.
void ClearModulationRoutes(dsp::Patch& patch, dsp::ControlId id);

// The slots of the routes in use that target the control, in slot order.
std::vector<int> AssignmentSlotsOf(const dsp::Patch& patch, dsp::ControlId id);

// Offsets of an assignment's items from its first item id.
enum AssignmentChoice { kDepthQuarter = 0, kDepthHalf = 1, kDepthFull = 2, kInvertHalf = 3, kRemove = 4,
                        kEditExpression = 5, kToggleBypass = 6 };
// Applies one assignment item to route `slot`, only while it is in use and still aims at the
// control. False when nothing changed (stale slot or an offset without a patch edit).
bool ApplyAssignmentChoice(dsp::Patch& patch, dsp::ControlId id, int slot, int choice);

// The caption suffix of an inspector slot: "  LOCK", then "  FXN", "  MIDI" or "  *".
juce::String ControlBadge(const dsp::Patch& patch, dsp::ControlId id);

} // namespace kestrune::desktop
