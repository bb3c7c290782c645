/*
 * Keeps the latest arpeggio steps in a ring so that one whole cycle can be read back at any time.
 * The first Record after a Reset fixes the lane settings and the cycle length, and later calls add
 * steps and refresh the root. Latest then unrolls the newest cycle into oldest-first order.
 */
#include "engine/RhythmLaneCapture.h"

#include "engine/RhythmLaneBounds.h"
#include "engine/RhythmTiming.h"

#include <algorithm>
#include <numeric>

namespace kestrune::dsp {

using namespace rhythm_bounds;

// Counts the steps until the pattern and the note walk return to their start together. With 4
// forward steps, 3 of them sounding, and 2 held notes going up one octave, that is 4 * 2 / gcd(3,
// 2) = 8.
std::uint64_t RhythmCaptureCycleSteps(const RhythmLane& lane, std::uint64_t heldCount)
{
    const std::uint64_t length = LaneLength(lane);
    const PatternDirection pattern = LanePatternDirection(lane);
    const NoteDirection notes = LaneNoteDirection(lane);
    const std::uint64_t period =
        std::max<std::uint64_t>(pattern == PatternDirection::PingPong && length > 1 ? 2 * length - 2 : length, 1);

    std::uint64_t cycle = period;
    // Random order has no common cycle, so the pattern's period stands; it also stands when
    // nothing sounds or is held.
    if (pattern != PatternDirection::Random && notes != NoteDirection::Random) {
        std::uint64_t sounding = 0;
        for (std::uint64_t i = 0; i < period; ++i)
            if (LaneStepValue(lane, RhythmStepIndex(static_cast<std::int64_t>(i), length, pattern, lane.id)) > 0.0f)
                ++sounding;
        std::uint64_t walk = LaneOctaves(lane) * heldCount;
        // The turning notes are not repeated, so 4 notes give 6; a single note must stay 1, not
        // become 0.
        if (notes == NoteDirection::UpDown && walk > 1)
            walk = 2 * walk - 2;
        if (sounding > 0 && walk > 0)
            cycle = period * walk / std::gcd(sounding, walk);
    }
    // Swing works on step pairs, so an odd cycle is doubled (5 to 10) to repeat with the same long
    // and short steps.
    if (LaneSwing(lane) > 0.0f && cycle % 2 == 1)
        cycle *= 2;
    return cycle;
}

void RhythmLaneCapture::Reset() { *this = RhythmLaneCapture{}; }

void RhythmLaneCapture::Record(const RhythmLane& lane, std::uint64_t heldCount, const ArpCaptureStep& step,
                               std::uint8_t root, std::uint64_t stepIndex)
{
    if (recorded_ == 0) {
        ring_.lane_id = lane.id;
        ring_.rate = static_cast<std::uint8_t>(LaneRate(lane));
        ring_.gate = LaneGate(lane);
        ring_.swing = LaneSwing(lane);
        ring_.random = LanePatternDirection(lane) == PatternDirection::Random ||
                       LaneNoteDirection(lane) == NoteDirection::Random;
        const std::uint64_t cycle = RhythmCaptureCycleSteps(lane, heldCount);
        ring_.overflow = cycle > kArpCaptureSteps;
        ring_.cycle_length = std::min<std::uint64_t>(cycle, kArpCaptureSteps);
    }
    ring_.root = root;
    ring_.steps[write_position_] = step;
    write_position_ = (write_position_ + 1) % kArpCaptureSteps;
    // Saturates instead of wrapping, so the count cannot return to 0 and take the settings again.
    recorded_ = std::min<std::uint64_t>(recorded_ + 1, kArpCaptureSteps);
    latest_step_index_ = stepIndex;
}

ArpCapture RhythmLaneCapture::Latest() const
{
    ArpCapture capture = ring_;
    const std::uint64_t count = std::min(ring_.cycle_length, recorded_);
    capture.count = count;
    for (std::uint64_t i = 0; i < kArpCaptureSteps; ++i) {
        // Adding the capacity first keeps the unsigned subtraction from going below zero when the
        // cycle straddles the ring's end.
        capture.steps[i] = i < count ? ring_.steps[(write_position_ + kArpCaptureSteps - count + i) % kArpCaptureSteps]
                                     : ArpCaptureStep{};
    }
    // The first step kept is the second (long) one of a swing pair when its index is odd.
    capture.long_first = count > 0 && (latest_step_index_ - count + 1) % 2 == 1;
    return capture;
}

} // namespace kestrune::dsp
