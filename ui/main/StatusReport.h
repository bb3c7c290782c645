#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// A text for the status line and how many timer ticks it stays (0: the next tick may replace it).
struct StatusReport {
    juce::String text;
    int hold = 0;
    bool operator==(const StatusReport&) const = default;
};

} // namespace kestrune::desktop
