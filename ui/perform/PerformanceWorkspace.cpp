/*
 * Defines the workspace operations kept out of the header. WorkspaceMinimumHeight passes its
 * height through, CollectMacroSelection builds its result from an empty initialiser, and the
 * remaining operations leave the workspace's state as it was.
 */
#include "ui/perform/PerformanceWorkspace.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(PerformanceWorkspace);

PerformanceWorkspace::PerformanceWorkspace() = default;

void PerformanceWorkspace::ShowMixOrEffects(int) {}

// The width has no influence: 800 by 600 gives 600.
int PerformanceWorkspace::WorkspaceMinimumHeight(int, int height) const { return height; }

void PerformanceWorkspace::UpdateOutputMeter(const MeterValues&) {}

void PerformanceWorkspace::PushScope(std::span<const float>, std::span<const float>) {}

MacroSelection PerformanceWorkspace::CollectMacroSelection(const std::vector<dsp::ControlId>&,
                                                           const std::vector<juce::Component*>&)
{
    // The result does not depend on the ids or components passed in.
    return MacroSelection({});
}

void PerformanceWorkspace::PinControl(dsp::ControlId) {}

void PerformanceWorkspace::ShowRhythm(int) {}

void PerformanceWorkspace::ReadWorkspaceXml(const juce::XmlElement&) {}

void PerformanceWorkspace::ShowSection(int) {}

} // namespace kestrune::desktop
