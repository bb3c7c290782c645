/*
 * Plain data for a patch's step sequence and rhythm lanes. Steps and routes sit in fixed arrays
 * inside their lane, so assigning a lane copies it whole, and unused steps keep their values.
 */
#pragma once
#include "model/ControlId.h"
#include "model/PatchEnums.h"

#include <cstddef>
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kRhythmLaneCount = 32;
inline constexpr int kRhythmStepCount = 64;
inline constexpr int kRhythmRouteCount = 4;
inline constexpr int kSequenceStepCount = 128;

// One step of the performance step sequence (keys performance.step<i>.*).
struct PerformanceStep {
    bool enabled = false;
    std::int8_t note = 0; // semitones from performance.sequence_root
    std::uint8_t velocity = 100;
};

struct RhythmStep {
    bool enabled = true;
    float value = 1.0f;
};

struct RhythmRoute {
    bool enabled = false;
    ControlId destination = 9;
    RhythmRouteMode mode = RhythmRouteMode::Add;
    // Sanitising allows -1..1 when adding and 0..1 when multiplying.
    float depth = 0.5f;
};

// One rhythm lane (keys rhythm.<n>.*): an arpeggiator or step rhythm with control outputs.
struct RhythmLane {
    // Marks the slot as taken; sanitising skips slots where this is false.
    bool present = false;
    bool enabled = true;
    bool notes = true;
    bool random_locked = false;
    // 0 is not a valid id for a present lane and is replaced by sanitising.
    std::uint32_t id = 0;
    std::uint8_t length = 16;
    std::uint8_t rate = 4;
    std::uint8_t octaves = 1;
    PatternDirection pattern_direction = PatternDirection::Forward;
    NoteDirection note_direction = NoteDirection::Up;
    // SanitizeLane uses this initialiser and the three below as fallbacks.
    float level = 0.82f;
    float gate = 0.72f;
    float swing = 0.0f;
    float smooth = 0.003f;
    RhythmStep step[kRhythmStepCount] = {};
    RhythmRoute route[kRhythmRouteCount] = {};
    std::uint8_t smooth_division = 0;
};

void DefaultConstructRhythmLanes(RhythmLane* first, std::size_t count);
void DefaultConstructPerformanceSteps(PerformanceStep* first, std::size_t count);

} // namespace kestrune::dsp
