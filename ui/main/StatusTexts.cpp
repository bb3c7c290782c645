/*
 * Composes the texts of the status line from values passed in, without keeping state. The timer
 * text grows by optional parts in a fixed order, while the others are built from one result or
 * mode each.
 */
#include "ui/main/StatusTexts.h"

#include "host/HostStatus.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/common/NumberText.h"

namespace kestrune::desktop {
juce::String TimerStatusText(const StatusLineInputs& in)
{
    juce::String line;
    // A hosted instance shows the tempo source; otherwise the device and its rate appear, with
    // 44100 Hz as "44.1 kHz".
    if (in.hosted)
        line = in.hostTempoSync ? "HOST / " + DecimalText(in.hostTempoBpm, 1) + " BPM" : juce::String("HOST / MANUAL TEMPO");
    else
        line = "OUTPUT / " + in.outputName + "   " + DecimalText(in.sampleRate / 1000.0, 1) + " kHz";
    // The load is a fraction: 0.12 is shown as 12%.
    if (in.statsActive)
        line << "   CPU " << WholeNumberText(static_cast<double>(in.averageLoad) * 100.0) << "%";
    line << "   VOICES " << ActiveVoicesOf(in.voiceStatus) << "/" << VoiceLimitOf(in.voiceStatus);
    // Voices still releasing are named only when there are some.
    if (const int releasing = ReleasingVoicesOf(in.voiceStatus); releasing != 0)
        line << " / " << releasing << " TAILS";
    if (in.visualsReduced)
        line << "   VISUALS REDUCED";
    return line;
}

juce::String VisualDetailStatusText(int mode)
{
    return juce::String("VISUAL DETAIL / ") + (mode == 0 ? "AUTO" : mode == 1 ? "FULL" : "REDUCED");
}

juce::String LearnSummaryText(std::uint8_t architecture, double loss, std::uint64_t renders)
{
    return ArchitectureWord(architecture) + " / loss " + DecimalText(loss, 4) + " / " + juce::String(static_cast<juce::uint64>(renders)) + " renders";
}

juce::String ArpCapturedStatusText(const dsp::ArpCapture& capture)
{
    juce::String text = "CAPTURED " + juce::String(static_cast<juce::uint64>(capture.count)) + " PLAYED STEPS";
    if (capture.random)
        text << " / RANDOM RESULTS FROZEN";
    // An incomplete cycle takes precedence over overflow, so at most one of the two notes appears:
    // 20 steps of a 32-step cycle read "PHRASE HEARD SO FAR".
    if (capture.count < capture.cycle_length)
        text << " / PHRASE HEARD SO FAR";
    else if (capture.overflow)
        text << " / LATEST 128 STEPS";
    return text + " / ARP CONTROL OUTPUTS KEPT";
}

} // namespace kestrune::desktop
