#pragma once
#include "engine/MidiEvent.h"

#include <cstdint>
#include <span>

namespace kestrune::dsp {

// Turns the arrival times of a block's drained events into sample offsets in the block
// (blockSamples long, ending at blockTimeSeconds) and sorts them by offset, ties in drain order.
// Events of the elapsed window keep their spacing, squeezed into the block when the window is longer.
void ScheduleBlockEvents(std::span<MidiEvent> events, std::int32_t blockSamples, double sampleRate,
                         double previousBlockTimeSeconds, double blockTimeSeconds);

} // namespace kestrune::dsp
