#pragma once
#include "host/AudioLoadStats.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kestrune::desktop {

// What the "Performance details" report tells: the machine, the audio path, the processing
// load and the visual-detail setting.
struct PerformanceFacts {
    juce::String operatingSystem;
    juce::String cpuModel;
    int logicalCores = 0;
    int memoryMegabytes = 0;
    bool hosted = false;
    juce::String deviceType; // standalone only; left out of the text when empty
    juce::String outputName; // standalone only
    double sampleRate = 0.0;
    AudioLoadStats stats;
    std::uint32_t voiceStatus = 0;
    int visualMode = 0;
    bool visualsReduced = false;
};

// The facts of this machine (operating system, CPU, cores, memory); the rest left as they are.
PerformanceFacts WithMachineFacts(PerformanceFacts facts);
juce::String PerformanceDetailsReport(const PerformanceFacts& facts);

} // namespace kestrune::desktop
