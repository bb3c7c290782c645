#pragma once
// Reads of the wavetable bank across the samples of a run: the work a read does once the table
// spot and the place in the cycle are known, done for many samples at once.
#include <cstdint>

namespace kestrune::dsp::wavetable_reads {

// Samples per call, and the bank's strides from a sample to its neighbours at the next level and
// the next position (WavetableBank's layout).
constexpr std::uint32_t kRunSamples = 64;
constexpr std::int32_t kNextLevel = 2049;
constexpr std::int32_t kNextPosition = 8 * kNextLevel;
constexpr std::int32_t kLastPosition = 15; // the last lower position

// Where each sample of a run reads: level[k] is the index in the bank's samples of its lower
// level's first sample at position 0, fl its fraction between levels, phase[k] its place in the
// cycle (any real value, placed in the cycle as WavetableBank::CycleAt places it) and
// position[k] its morph position, which the read places between two of the bank's positions as
// WavetableBank::LocatePosition does. Entries from the run's length up to the next multiple of
// 16 must hold a level, phase and position inside the bank too (vectors read them).
struct ReadPoints {
    alignas(64) double phase[kRunSamples];
    alignas(64) std::int32_t level[kRunSamples];
    alignas(64) float position[kRunSamples];
    alignas(64) float fl[kRunSamples];
};

// out[k] = 0 + weight * read k for k < samples (at most kRunSamples), each read interpolated as
// WavetableBank::Read interpolates, so the samples are the same bit for bit. `bank` is the
// bank's first sample;
using RunFunction = void (*)(const float* bank, const ReadPoints& points, float weight, std::uint32_t samples,
                             float* out);

// RunFunction for a run read at one spot: every sample at the index `at` in the bank's samples of
// its lower level's first sample at its lower position, fp between the positions and fl between
// the levels (WavetableBank::Spot), each at its phase[k]. Entries of `phase` from samples up to
// the next multiple of 16 must be set too (vectors read them).
using HeldRunFunction = void (*)(const float* bank, std::int32_t at, float fp, float fl, const double* phase,
                                 float weight, std::uint32_t samples, float* out);

// The build for the best target allowed now, or with `vectors` false the plain build; owners
// choose it when they are made or prepared, so the audio thread calls it directly.
RunFunction ChooseRuns(bool vectors);
HeldRunFunction ChooseHeldRuns(bool vectors); // in WavetableHeldReads.cpp

} // namespace kestrune::dsp::wavetable_reads
