#pragma once
#include "engine/voice/VoiceLaneGroup.h"
#include "model/PatchEnums.h"

#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kFmLaneOperators = 4;

// The four FM operators of up to four voices over a run of oversampled samples, one double lane
// per voice (an operator's chain within a sample is dependent, so the lanes go across voices).
// Each lane performs Voice::RenderFmOperators' operations in its order and precisions: operator 4
// first, phase modulation summed in double from each operator's previous output times its
// feedback and the matrix cells that are not empty, in source order, with "this sample's output
// if nonzero, else the previous one" as each source; the double sine; level and envelope in
// float; then the phase advance, and the sum of the operators sent to the output.
struct FmOperatorLanes {
    static constexpr int kVoices = 4;
    static constexpr std::uint32_t kMaxRun = VoiceLaneGroup::kMaxRun;

    // Per oversampled sample and voice, computed ahead: the pitch in Hz and each operator's
    // envelope level; the output comes back in `out`.
    alignas(32) float pitch[kMaxRun][kVoices];
    alignas(32) float envelope[kMaxRun][kFmLaneOperators][kVoices];
    alignas(32) float out[kMaxRun][kVoices];
    // Per sample, each voice's left and right gains side by side (a lane group's layout), which
    // the voice's output multiplies in place over the samples it renders; null: none.
    float (*pan)[2 * kVoices];

    // Per voice, fixed for the run: the operators' feedback, level and ratio, the matrix cells
    // (row: the modulated operator, column: its source; 0 where the cell is empty), whether each
    // operator is sent to the output (0 or -1), the oversampled rate, and how many samples of the
    // run the voice renders (its states stay as they are after that; a negative count marks a
    // lane no voice reads, whose results may be anything).
    alignas(32) double feedback[kFmLaneOperators][kVoices];
    alignas(32) double matrix[kFmLaneOperators][kFmLaneOperators][kVoices];
    alignas(32) float level[kFmLaneOperators][kVoices];
    alignas(32) float ratio[kFmLaneOperators][kVoices];
    alignas(32) std::int32_t outputOn[kFmLaneOperators][kVoices];
    alignas(32) double rate[kVoices];
    alignas(32) std::int32_t end[kVoices];

    // States: phases, the increments and the frequencies they were divided from, last outputs.
    alignas(32) double phase[kFmLaneOperators][kVoices];
    alignas(32) double increment[kFmLaneOperators][kVoices];
    alignas(32) float hertz[kFmLaneOperators][kVoices];
    alignas(32) float outputs[kFmLaneOperators][kVoices];
};

using FmOperatorLanesFunction = void (*)(FmOperatorLanes& lanes, std::uint32_t count);

// The build for the best target allowed now (SimdTargets.h); chosen when the owner is made.
FmOperatorLanesFunction ChooseFmOperatorLanes();

} // namespace kestrune::dsp
