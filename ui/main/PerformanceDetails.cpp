/*
 * Turns a set of gathered facts into one plain-text report. WithMachineFacts fills in the
 * machine's part, and PerformanceDetailsReport formats the whole without querying the system
 * itself.
 */
#include "ui/main/PerformanceDetails.h"

#include "host/HostStatus.h"
#include "ui/common/NumberText.h"

namespace kestrune::desktop {

// Works on its own copy, so the caller must use the returned value.
PerformanceFacts WithMachineFacts(PerformanceFacts facts)
{
    facts.operatingSystem = juce::SystemStats::getOperatingSystemName();
    facts.cpuModel = juce::SystemStats::getCpuModel();
    facts.logicalCores = juce::SystemStats::getNumCpus();
    facts.memoryMegabytes = juce::SystemStats::getMemorySizeInMegabytes();
    return facts;
}

juce::String PerformanceDetailsReport(const PerformanceFacts& f)
{
    static constexpr const char* kModes[] = {"Auto", "Full", "Reduced"};
    juce::String text;
    // Memory arrives in megabytes, so 16384 is shown as 16 GB.
    text << f.operatingSystem << "\n" << f.cpuModel << " / " << f.logicalCores << " logical cores / "
         << DecimalText(f.memoryMegabytes / 1024.0, 1) << " GB RAM\n\n";
    if (f.hosted)
        text << "Audio: supplied by host";
    else
        text << "Audio: " << (f.deviceType.isEmpty() ? juce::String() : f.deviceType + " / ") << f.outputName;
    text << "\n" << WholeNumberText(f.sampleRate) << " Hz";
    // A block size of 0 is left out of the line.
    if (f.stats.blockSize > 0)
        text << " / " << f.stats.blockSize << " samples per block";
    // Loads are fractions: 0.25 is shown as 25%. Without active audio a waiting text replaces both
    // figures.
    if (f.stats.active)
        text << "\nKestrune processing: " << DecimalText(f.stats.averageLoad * 100.0, 1) << "% average / "
             << DecimalText(f.stats.peakLoad * 100.0, 1) << "% peak";
    else
        text << "\nKestrune processing: waiting for live audio";
    text << "\nProcessing overruns since audio start: " << static_cast<juce::uint64>(f.stats.overruns);
    // Both numbers are unpacked from the same status word.
    text << "\nVoices: " << ActiveVoicesOf(f.voiceStatus) << " / " << VoiceLimitOf(f.voiceStatus);
    // The mode is clamped before it indexes kModes, so 7 reads "Reduced" and -1 reads "Auto". The
    // bracket shows the state in effect, which can differ from the setting.
    text << "\n\nVisual detail: " << kModes[juce::jlimit(0, 2, f.visualMode)] << " (currently "
         << (f.visualsReduced ? "Reduced" : "Full") << ")";
    text << "\nAuto reduces drawing detail when measured processing or ribbon drawing stays expensive. Audio quality "
            "and voice budget remain as set.";
    text << "\n\nThese measurements cover Kestrune processing. Overruns are missed processing budgets, not a count of "
            "every driver or host dropout.";
    return text;
}

} // namespace kestrune::desktop
