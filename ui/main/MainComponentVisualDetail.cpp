// Visual detail from the Tools menu and the performance report.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "host/SettingsFolder.h"
#include "ui/common/UiServices.h"
#include "ui/main/PerformanceDetails.h"
#include "ui/main/StatusTexts.h"
#include "ui/main/VisualDetailFile.h"

namespace kestrune::desktop {

// Applies the stored mode without writing it back or showing a status, unlike SetVisualDetail.
void MainComponent::LoadVisualDetail()
{
    visualDetail.SetMode(ReadVisualDetailMode(GetSettingsFolder()));
    workspace.Woven().SetReducedDetail(visualDetail.reduced);
}

// The mode takes effect before it is written to the settings folder. The result of the write is
// ignored, so a failed write does not undo the choice for this session.
void MainComponent::SetVisualDetail(int mode)
{
    visualDetail.SetMode(mode);
    workspace.Woven().SetReducedDetail(visualDetail.reduced);
    (void)WriteVisualDetailMode(GetSettingsFolder(), mode);
    ShowStatus(VisualDetailStatusText(mode), 90);
    ReclaimKeyboardFocus();
}

// Gathers the values once, when the report is opened; the box does not follow later changes in
// load or device.
void MainComponent::PerformanceDetailsText()
{
    PerformanceFacts facts;
    facts.hosted = bridge != nullptr;
    facts.deviceType = audio->GetAudioDeviceType();
    facts.outputName = audio->GetOutputName();
    facts.sampleRate = audio->GetSampleRate();
    facts.stats = audio->GetLoadStats();
    facts.voiceStatus = audio->GetVoiceStatus();
    facts.visualMode = visualDetail.mode;
    facts.visualsReduced = visualDetail.reduced;
    CurrentUiServices().ShowMessageBox(juce::MessageBoxIconType::InfoIcon, "Performance details",
                                       PerformanceDetailsReport(WithMachineFacts(facts)));
}

} // namespace kestrune::desktop
