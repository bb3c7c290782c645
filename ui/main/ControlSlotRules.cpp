/*
 * Stateless lookups that turn surface, architecture and filter numbers into the texts, slots and
 * pages the inspector shows. The same surface numbers appear as bare literals in several
 * functions, so renumbering a page means changing each of them.
 */
#include "ui/main/ControlSlotRules.h"

#include <algorithm>

namespace kestrune::desktop {

int SlotDragSensitivity(float dragScale)
{
    // The 0.25 floor also keeps a zero or negative scale out of the division. A scale of 1 gives
    // 300 pixels; 0.25 gives 1200, which the clamp cuts to 900.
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

juce::String SurfaceSelectorText(dsp::ControlSurface surface)
{
    static constexpr const char* kTexts[] = {
        "SUB SOURCE", "FM SOURCE",       "FM OP 1", "FM OP 2",   "FM OP 3",   "FM OP 4",        "FM ROUTING",
        "ADDITIVE SOURCE", "",           "LAYER BLEND", "MIXER", "BUS",       "SUB SHAPE",      "FM SHAPE",
        "ADD SHAPE", "",                 "MASTER ENVELOPE", "VOICE", "EFFECTS", "MODULATION", "CLASSIC OSCILLATORS"};
    return surface < std::size(kTexts) ? kTexts[surface] : "";
}

dsp::ControlSurface SourceTabSurface(std::uint64_t sourceSlot)
{
    if (sourceSlot == 4)
        return 22; // WAVETABLE
    // A slot above 4 falls back to the architecture whose value is zero.
    return dsp::EngineSurfaceFor(sourceSlot <= 3 ? static_cast<dsp::Architecture>(sourceSlot) : dsp::Architecture{});
}

dsp::ControlSurface ShapeTabSurface(std::uint8_t architecture, dsp::ControlSurface current)
{
    if (architecture != 4)
        return dsp::ShapeSurfaceFor(architecture);
    // Repeated calls cycle 12, 13, 14, 23 and back to 12; a page outside the cycle enters at 12.
    switch (current) {
    case 12: return 13;
    case 13: return 14;
    case 14: return 23;
    default: return 12;
    }
}

int FilterTypeItem(dsp::FilterModel model, dsp::FilterMode mode)
{
    if (model == dsp::FilterModel::Ladder)
        return 5;
    const int index = static_cast<int>(mode);
    // Items count from 1, so mode 2 gives item 3, while a mode of 4 or more gives item 1.
    return (index < 4 ? index : 0) + 1;
}

} // namespace kestrune::desktop
