/*
 * Turns a filter type number into its caption; 0 has no case of its own and shares the default
 * with values such as -1 or 7.
 */
#include "ui/editors/FilterModeName.h"

namespace kestrune::desktop {

juce::String FilterModeName(int filterType)
{
    switch (filterType) {
    case 1: return "BAND PASS";
    case 2: return "HIGH PASS / 12 dB";
    case 3: return "NOTCH";
    case 4: return "LADDER / 24 dB";
    default: return "LOW PASS / 12 dB";
    }
}

} // namespace kestrune::desktop
