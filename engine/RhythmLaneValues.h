#pragma once
#include "model/Rhythm.h"

#include <cstdint>
#include <type_traits>

namespace kestrune::dsp {

// What the rhythm sequencer outputs for the engine's lane routes and the editors' step display.
struct RhythmLaneValues {
    float value[kRhythmLaneCount] = {};        // current step value of each lane, 0..1; 0 while silent
    bool active[kRhythmLaneCount] = {};        // the lane's clock is running
    std::int32_t step[kRhythmLaneCount] = {};  // current pattern step, -1 for none
    std::int32_t sequence_step = -1;           // current step of the step sequence, -1 for none

    constexpr RhythmLaneValues()
    {
        for (std::int32_t& s : step)
            s = -1;
    }
};

static_assert(std::is_trivially_copyable_v<RhythmLaneValues>, "handed between threads by byte copy");

} // namespace kestrune::dsp
