#pragma once
#include "model/Clamp.h"
#include "model/Patch.h"
#include "model/Rhythm.h"
#include "model/RhythmLanes.h"

#include <algorithm>
#include <cstdint>

// Lane and step-sequence fields as the sequencer reads them. Patches reach the audio thread
// unrepaired, so every index, divisor and time factor is bounded where it is used, the same
// way the patch repair would bound it; a damaged patch plays as its repaired form would.
namespace kestrune::dsp::rhythm_bounds {

inline std::uint64_t LaneLength(const RhythmLane& lane)
{
    return std::clamp<std::uint64_t>(lane.length, 1, kRhythmStepCount);
}
inline std::uint32_t LaneRate(const RhythmLane& lane) { return IsStepRate(lane.rate) ? lane.rate : 4; }
inline std::uint32_t LaneOctaves(const RhythmLane& lane) { return std::clamp<std::uint32_t>(lane.octaves, 1, 4); }

inline PatternDirection LanePatternDirection(const RhythmLane& lane)
{
    return static_cast<std::uint8_t>(lane.pattern_direction) > 3 ? PatternDirection::Forward
                                                                  : lane.pattern_direction;
}
inline NoteDirection LaneNoteDirection(const RhythmLane& lane)
{
    return static_cast<std::uint8_t>(lane.note_direction) > 5 ? NoteDirection::Up : lane.note_direction;
}

inline float LaneLevel(const RhythmLane& lane) { return GuardedClamp(lane.level, 0.0f, 1.0f, 0.82f); }
inline float LaneGate(const RhythmLane& lane) { return GuardedClamp(lane.gate, 0.05f, 1.0f, 0.72f); }
inline float LaneSwing(const RhythmLane& lane) { return GuardedClamp(lane.swing, 0.0f, 0.49f, 0.0f); }

// The control value of pattern step `index` (below the bounded length): 0 when disabled.
inline float LaneStepValue(const RhythmLane& lane, std::uint64_t index)
{
    const RhythmStep& step = lane.step[index];
    return step.enabled ? GuardedClamp(step.value, 0.0f, 1.0f, 1.0f) * LaneLevel(lane) : 0.0f;
}

// Steps of the performance sequence: its length, or 16 per bar when the length is 0.
inline std::uint64_t SequenceStepCount(const PerformanceSettings& performance)
{
    if (performance.sequence_length != 0)
        return std::min<std::uint64_t>(performance.sequence_length, kSequenceStepCount);
    return 16 * std::clamp<std::uint64_t>(performance.bars, 1, 8);
}
// An empty sequence (length 0) always runs in sixteenths.
inline std::uint32_t SequenceRate(const PerformanceSettings& performance)
{
    if (performance.sequence_length == 0 || !IsStepRate(performance.sequence_rate))
        return 4;
    return performance.sequence_rate;
}
inline float SequenceGate(const PerformanceSettings& performance)
{
    return PlainClamp(performance.gate, 0.05f, 1.0f, 0.72f);
}
// The sequence's swing, negated when the first step of each pair is the long one.
inline float SequenceSwing(const PerformanceSettings& performance)
{
    const float swing = PlainClamp(performance.swing, 0.0f, 0.49f, 0.0f);
    return performance.sequence_long_first ? -swing : swing;
}
inline std::uint8_t SequenceRoot(const PerformanceSettings& performance)
{
    return std::min<std::uint8_t>(performance.sequence_root, 127);
}

} // namespace kestrune::dsp::rhythm_bounds
