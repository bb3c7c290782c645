#pragma once
#include "model/ArpCapture.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kestrune::desktop {

// What the timer's own status line reports; read from the audio host each tick.
struct StatusLineInputs {
    bool hosted = false;        // the plug-in: the host's tempo instead of the output device
    bool hostTempoSync = true;
    double hostTempoBpm = 0.0;
    juce::String outputName;
    double sampleRate = 0.0;
    bool statsActive = false;   // load statistics are live
    float averageLoad = 0.0f;
    std::uint32_t voiceStatus = 0; // the audio host's packed voice status word
    bool visualsReduced = false;
};

// The status line the timer writes when no message is held:
// "OUTPUT / <device>   48.0 kHz   CPU 12%   VOICES 3/8 / 2 TAILS   VISUALS REDUCED".
juce::String TimerStatusText(const StatusLineInputs& inputs);

// "VISUAL DETAIL / AUTO", "FULL" or "REDUCED" (any mode other than 0 and 1).
juce::String VisualDetailStatusText(int mode);

// The result summary of a learn: "<ARCHITECTURE> / loss 0.1234 / 96 renders".
juce::String LearnSummaryText(std::uint8_t architecture, double loss, std::uint64_t renders);

// The status after a capture became the step sequence: "CAPTURED 20 PLAYED STEPS / ...".
juce::String ArpCapturedStatusText(const dsp::ArpCapture& capture);

} // namespace kestrune::desktop
