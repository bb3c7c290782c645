// The "Performance details" report: the audio path of each program, the block size, the live
// load or its absence, and the visual-detail setting.
#include "host/HostStatus.h"
#include "ui/main/PerformanceDetails.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

// The facts shared by all rows. Stats, voices and visual settings keep their defaults, so a row
// sets just what it is about.
PerformanceFacts Machine()
{
    PerformanceFacts facts;
    facts.operatingSystem = "Linux";
    facts.cpuModel = "Test CPU";
    facts.logicalCores = 8;
    // Half a gigabyte over 16 shows that the report keeps one decimal: 16896 / 1024 = 16.5.
    facts.memoryMegabytes = 16 * 1024 + 512;
    facts.sampleRate = 48000.0;
    return facts;
}

TEST(PerformanceDetails, ReportTable)
{
    const juce::String tail = "\nAuto reduces drawing detail when measured processing or ribbon drawing stays "
                              "expensive. Audio quality and voice budget remain as set.\n\nThese measurements cover "
                              "Kestrune processing. Overruns are missed processing budgets, not a count of every "
                              "driver or host dropout.";
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*edit)(PerformanceFacts&);
        const char* middle;
    };
    const Row rows[] = {
        {"standalone on JACK, live",
         [](PerformanceFacts& f) {
             f.deviceType = "JACK";
             f.outputName = "system";
             // Turns on the live figures. Without it the block size is left out and the load line
             // says it is waiting, while overruns and voices are still printed.
             f.stats.active = true;
             f.stats.averageLoad = 0.125f;
             f.stats.peakLoad = 0.5f;
             f.stats.blockSize = 256;
             f.stats.overruns = 3;
             // Two counts share one word: sounding voices in the low bits and the budget from bit
             // 10 up. 5 + 16 * 1024 = 16389 reads as "5 / 16".
             f.voiceStatus = 5u | (16u << 10);
         },
         "Audio: JACK / system\n48000 Hz / 256 samples per block\nKestrune processing: 12.5% average / 50.0% peak"
         "\nProcessing overruns since audio start: 3\nVoices: 5 / 16\n\nVisual detail: Auto (currently Full)"},
        {"standalone without a device",
         [](PerformanceFacts& f) {
             f.outputName = "No audio output";
             // The mode is the user's choice, 0 Auto, 1 Full, 2 Reduced; visualsReduced supplies
             // the "currently" part on its own.
             f.visualMode = 2;
             f.visualsReduced = true;
         },
         "Audio: No audio output\n48000 Hz\nKestrune processing: waiting for live audio"
         "\nProcessing overruns since audio start: 0\nVoices: 0 / 0\n\nVisual detail: Reduced (currently Reduced)"},
        {"plug-in",
         [](PerformanceFacts& f) {
             // A hosted report replaces both the device type and the output name with "supplied by
             // host", but still prints the sample rate.
             f.hosted = true;
             f.deviceType = "ALSA"; // never shown for the host's audio
             f.outputName = "DAW output";
             f.sampleRate = 44100.0;
             f.visualMode = 1;
             f.voiceStatus = 8u << 10;
         },
         "Audio: supplied by host\n44100 Hz\nKestrune processing: waiting for live audio"
         "\nProcessing overruns since audio start: 0\nVoices: 0 / 8\n\nVisual detail: Full (currently Full)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh set for each row, so one row's edits cannot leak into the next.
        PerformanceFacts facts = Machine();
        row.edit(facts);
        EXPECT_EQ(PerformanceDetailsReport(facts),
                  "Linux\nTest CPU / 8 logical cores / 16.5 GB RAM\n\n" + juce::String(row.middle) + tail);
    }
}

} // namespace
} // namespace kestrune::desktop
