#pragma once
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kArpCaptureSteps = 128;

struct ArpCaptureStep {
    bool on = false;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0; // 1..127 when on
};

// What a rhythm lane played most recently, in playing order; the sequencer
// records it and the editors turn it into the step sequence.
struct ArpCapture {
    ArpCaptureStep steps[kArpCaptureSteps] = {};
    std::uint64_t count = 0;
    std::uint64_t cycle_length = 0; // steps after which the output repeats, at most 128
    std::uint32_t lane_id = 0;
    std::uint8_t root = 60;
    std::uint8_t rate = 4;
    float gate = 0.72f;
    float swing = 0.0f;
    bool long_first = false; // the first step is the long second step of a swing pair
    bool random = false;     // random step or note order: no cycle
    bool overflow = false;   // the full cycle is longer than 128 steps
};

} // namespace kestrune::dsp
