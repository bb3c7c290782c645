#pragma once
#include "model/ArpCapture.h"
#include "model/Patch.h"
#include "model/Rhythm.h"

#include <span>

// Pure operations on a patch's rhythm lanes and its step sequence.
namespace kestrune::dsp {

using RhythmLanes = std::span<RhythmLane, kRhythmLaneCount>;
using ConstRhythmLanes = std::span<const RhythmLane, kRhythmLaneCount>;

inline constexpr std::uint32_t kMaxRhythmLaneId = 1000000;

// Steps per beat of a lane or of the step sequence: quarter, eighth, sixteenth or 32nd notes.
constexpr bool IsStepRate(std::uint8_t stepsPerBeat)
{
    return stepsPerBeat == 1 || stepsPerBeat == 2 || stepsPerBeat == 4 || stepsPerBeat == 8;
}

// Puts a default lane with a fresh id into the first free slot; returns the slot or -1 when all are taken.
int AddRhythmLane(RhythmLanes lanes, bool notes);
// Repairs every present lane in place; absent slots are left as they are.
void SanitizeRhythmLanes(RhythmLanes lanes);
// Whether any lane is present, enabled and plays notes.
bool HasActiveNoteLane(ConstRhythmLanes lanes);
// Writes what a note lane played into the step sequence and stops the lane's notes.
// False, with the patch unchanged, when the capture no longer matches its lane.
bool ApplyArpCaptureToSequence(Patch& patch, int lane, const ArpCapture& capture);

} // namespace kestrune::dsp
