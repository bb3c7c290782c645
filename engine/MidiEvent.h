#pragma once
#include <cstdint>

namespace kestrune::dsp {

// One MIDI channel message on its way to the audio thread.
struct MidiEvent {
    std::uint8_t message[3] = {}; // status byte and up to two data bytes
    std::uint8_t length = 0;      // valid message bytes, 1..3
    double time_seconds = 0.0;    // arrival on the host's high-resolution millisecond clock, in seconds
    std::uint64_t sequence = 0;   // on-screen keyboard sequence number; 0 for MIDI inputs
    std::uint64_t lost_generation = 0; // set at push: the lost-event count of the event's channel
    std::int32_t sample_offset = 0;    // set by ScheduleBlockEvents
    std::uint64_t order = 0;           // set by ScheduleBlockEvents: index in the drained list
};

} // namespace kestrune::dsp
