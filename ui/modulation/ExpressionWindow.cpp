/*
 * Fills the window's own copies of patch and route, from which the draft text is taken; a later
 * sync replaces the patch and leaves the draft alone.
 */
#include "ui/modulation/ExpressionWindow.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ExpressionWindow);

ExpressionWindow::ExpressionWindow() = default;

void ExpressionWindow::Open(const dsp::Patch& patch, dsp::ControlId target, const dsp::ModulationRoute* route, int slot)
{
    sound = patch;
    targetControl = target;
    // The pointer is not kept after this call.
    draftRoute = route != nullptr ? *route : dsp::ModulationRoute{};
    routeSlot = slot;
    draftText = juce::String::fromUTF8(draftRoute.expression.text);
}

void ExpressionWindow::SyncTargetValue(const dsp::Patch& patch) { sound = patch; }

} // namespace kestrune::desktop
