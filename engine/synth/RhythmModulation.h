#pragma once
#include "model/ControlId.h"

#include <cstdint>

namespace kestrune::dsp {

// What the rhythm-lane routes do to the controls at this sample: a normalised offset (add mode)
// and a value factor (multiply mode) per control, and the distinct controls they touch. Entries
// of controls that no route touches stay 0 and 1.
struct RhythmModulation {
    float offsets[kControlCount] = {};
    float scales[kControlCount] = {};
    ControlId destinations[kControlCount] = {};
    std::uint64_t destination_count = 0;
    // The destinations that are not master-bus controls, all live: what the voices apply.
    ControlId voice_destinations[kControlCount] = {};
    std::uint64_t voice_destination_count = 0;
    bool touches_voices = false; // some destination is not a master-bus control
    std::uint64_t layout = 0;    // counts the rebuilds of the destination lists

    RhythmModulation()
    {
        for (float& s : scales)
            s = 1.0f;
    }
};

} // namespace kestrune::dsp
