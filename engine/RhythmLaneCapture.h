#pragma once
#include "model/ArpCapture.h"
#include "model/Rhythm.h"

#include <cstdint>

namespace kestrune::dsp {

// Steps after which a note lane's output repeats, over heldCount held notes: the pattern period
// combined with the walk through the notes (swing pairs kept whole). May exceed the 128 steps a
// capture holds.
std::uint64_t RhythmCaptureCycleSteps(const RhythmLane& lane, std::uint64_t heldCount);

// What one note lane played lately: a 128-step ring behind an ArpCapture header.
class RhythmLaneCapture {
public:
    // Empty ring, default header.
    void Reset();

    // Appends one played step (a rest has on false). The first step after a reset takes the
    // header from the lane and the number of held notes.
    void Record(const RhythmLane& lane, std::uint64_t heldCount, const ArpCaptureStep& step, std::uint8_t root,
                std::uint64_t stepIndex);

    // The latest cycle (at most the recorded steps), oldest first.
    ArpCapture Latest() const;

    std::uint64_t RecordedSteps() const { return recorded_; }

private:
    ArpCapture ring_;                   // count and long_first stay 0 here
    std::uint64_t write_position_ = 0;  // 0..127
    std::uint64_t recorded_ = 0;        // at most 128
    std::uint64_t latest_step_index_ = 0;
};

} // namespace kestrune::dsp
