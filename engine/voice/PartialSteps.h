#pragma once
#include <cstdint>

namespace kestrune::dsp::partial_steps {

// The partial bank's arrays for one sample's step.
struct PartialArrays {
    double* sines;
    double* cosines;
    double* phases;
    const double* stepSines;
    const double* stepCosines;
    const double* increments;
    const double* amplitudes;
};

// The sums of sin times amplitude run in eight lanes: partial i adds into lane i % 8, lane by
// lane in partial order, and a sample's total is ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)).
// Every target and both forms below add in that order, so their results are the same bit for bit.
// The arrays hold a multiple of kSumLanes partials (vectors may read past `count`).
constexpr std::uint32_t kSumLanes = 8;

// Partials 0 .. count-1 of PartialBank::Next with every increment inside -1..1: each (sin, cos)
// pair rotated by its step, each phase moved on with one correction at most, and the total of
// sin times amplitude (before the step) to `sum`, 0 when not `sounding`. Returns `count`.
using StepFunction = std::uint32_t (*)(const PartialArrays& a, std::uint32_t count, bool sounding, double* sum);

// `samples` samples of StepFunction in a row (at most kRunSamples), each sample's total to
// sums[j], every (sin, cos) pair, phase and sum computed as the per-sample step computes it, so
// the results are the same bit for bit. The partials' state stays in registers across the run.
// `forward` says that none of the first `count` increments has its sign bit set (the phases
// then only ever wrap at 1).
constexpr std::uint32_t kRunSamples = 64;
using RunFunction = std::uint32_t (*)(const PartialArrays& a, std::uint32_t count, bool sounding,
                                      std::uint32_t samples, double* sums, bool forward);

// The build for the best target allowed now, or with `vectors` false the plain build; owners
// choose it when they are made or prepared, so the audio thread calls it directly.
StepFunction ChooseSteps(bool vectors);
RunFunction ChooseRuns(bool vectors);

} // namespace kestrune::dsp::partial_steps
