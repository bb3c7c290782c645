// The patch bay commands of the routing panel and the control menu's engine-signal items.
#include "ui/main/MainComponent.h"

#include "ui/main/ControlSlotRules.h"
#include "ui/main/PatchBayCommands.h"

namespace kestrune::desktop {

namespace {

// Shows the command's message and pushes the sound when it changed; true when it did.
bool Report(MainComponent& window, const PatchBayResult& result)
{
    if (result.status)
        window.ShowStatus(result.status->text, result.status->hold);
    if (result.changed) {
        window.PushSoundToSession(true);
        window.ReclaimKeyboardFocus();
    }
    return result.changed;
}

} // namespace

void MainComponent::AddPatchCable(dsp::EngineRoute route)
{
    const auto result = desktop::AddPatchCable(patch, route);
    if (result.renamesSound) {
        soundName = "ROUTED / " + ArchitectureWord(static_cast<std::uint8_t>(patch.architecture));
        soundNameLabel.setText(soundName, juce::dontSendNotification);
    }
    Report(*this, result);
}

void MainComponent::UpdatePatchCable(std::uint64_t slot, dsp::EngineRoute route)
{
    Report(*this, desktop::UpdatePatchCable(patch, slot, route));
}

void MainComponent::RouteEngineSignal(dsp::ControlId control, std::uint8_t source)
{
    AddPatchCable(EngineSignalCable(control, source));
}

void MainComponent::RemovePatchCable(std::uint64_t slot) { Report(*this, desktop::RemovePatchCable(patch, slot)); }

void MainComponent::ClearPatchBay() { Report(*this, desktop::ClearPatchBay(patch)); }

} // namespace kestrune::desktop
