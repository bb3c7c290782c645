#pragma once

#include "engine/dsp/LaneBlocks.h"

namespace kestrune::dsp {

// Two-sample polynomial band-limited step correction at position t in the cycle for a phase
// increment dt: non-zero only within one increment of the wrap (the lane block on one lane).
inline float PolyBlep(double t, double dt)
{
    return lane1::hn::GetLane(lane1::lane::PolyBlep(lane1::D1(), lane1::Of(t), lane1::Of(dt)));
}

} // namespace kestrune::dsp
