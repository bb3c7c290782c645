#pragma once
#include "model/SourceLayer.h"

namespace kestrune::dsp {

// What the last rendered block measured of the engine's own output (not of what the buffers
// held before): the peak of each source slot's layer output over voices and samples, the output
// peaks after the limiter, and whether any output sample lay outside -1..1.
struct BlockMeters {
    float source_peak[kSourceSlotCount] = {};
    float output_peak_left = 0.0f;
    float output_peak_right = 0.0f;
    bool clipped = false;
};

} // namespace kestrune::dsp
