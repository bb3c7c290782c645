#pragma once
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

// Times on the rhythm timeline are in beats; a step counts as due this close to the position.
inline constexpr double kRhythmDueToleranceBeats = 1e-10;
// Release time of a clock whose notes have no pending release.
inline constexpr double kNoRhythmReleaseBeats = 1e30;

// The pattern step (below length) that a step counter plays. Counters may be negative;
// a random order depends only on the counter and the seed, so it repeats on restart.
std::uint64_t RhythmStepIndex(std::int64_t counter, std::uint64_t length, PatternDirection direction,
                              std::uint32_t seed);

// Beats that step `index` lasts: steps pair up, the even one (1 - swing) and the odd one
// (1 + swing) step lengths long. A negative swing makes the even step the long one.
double RhythmStepDurationBeats(std::uint64_t index, double stepBeats, double swing);

struct RhythmGridStep {
    std::int64_t index = 0; // counted from beat 0
    double beat = 0.0;
};

// The first step of the swung grid (counted from beat 0) at or after positionBeats.
RhythmGridStep NextRhythmGridStep(double positionBeats, double stepBeats, double swing);

} // namespace kestrune::dsp
