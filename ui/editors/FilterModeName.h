#pragma once
#include <juce_core/juce_core.h>

namespace kestrune::desktop {

// The caption of a filter response: 0 low pass, 1 band pass, 2 high pass, 3 notch, 4 ladder;
// any other value names the low pass.
juce::String FilterModeName(int filterType);

} // namespace kestrune::desktop
