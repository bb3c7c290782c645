#include "ui/main/ControlSlotRules.h"

#include <algorithm>

namespace kestrune::desktop {

int SlotDragSensitivity(float dragScale)
{
    const double pixels = 300.0 / std::max(static_cast<double>(dragScale), 0.25);
    return static_cast<int>(std::clamp(pixels, 220.0, 900.0));
}

juce::String ArchitectureWord(std::uint8_t architecture)
{
    static constexpr const char* kWords[] = {"SUBTRACTIVE", "FM", "ADDITIVE", "RETIRED", "HYBRID"};
    return architecture < std::size(kWords) ? kWords[architecture] : "UNKNOWN";
}

int InspectedSourceSlotFor(dsp::ControlSurface surface)
{
    switch (surface) {
    case 13: return 1;
    case 14: return 2;
    case 23: return 4;
    default: return 0;
    }
}

bool OpensMixPage(dsp::ControlSurface surface) { return surface == 10 || surface == 11; }

} // namespace kestrune::desktop
