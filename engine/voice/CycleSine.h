#pragma once
#include "engine/dsp/LaneBlocks.h"


namespace kestrune::dsp {

// sin(2 pi x) of an angle x in cycles, for the voices' oscillators and the additive partial sum:
// the library sine's result to within 5e-16, several times faster (the lane block of
// LaneBlocks-inl.h on one lane), and in a two-lane form for sums of many partials.
// Valid for |cycles| below 2^51; NaN gives NaN.
inline double SineOfCycles(double cycles)
{
    return lane1::Value(lane1::lane::SineOfCycles(lane1::D1(), lane1::Of(cycles)));
}

#if defined(__GNUC__)
#define KESTRUNE_HAS_DOUBLE2 1

using Double2 = double __attribute__((vector_size(16)));

// Two lanes at once, each equal to SineOfCycles of its lane.
inline Double2 SineOfCycles(Double2 cycles) { return Double2{SineOfCycles(cycles[0]), SineOfCycles(cycles[1])}; }
#else
#define KESTRUNE_HAS_DOUBLE2 0
#endif

} // namespace kestrune::dsp
