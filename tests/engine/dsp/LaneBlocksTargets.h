#pragma once
#include <cstddef>

// The lane blocks run at the full vector width of the target chosen now (RestrictSimdTargets),
// element i of every array in lane i % width. n is a multiple of kLaneBlockStep.
namespace kestrune::dsp::lane_blocks_test {

inline constexpr std::size_t kLaneBlockStep = 16;

void RunFloatBlocks(const float* x, const float* gain, const float* tanhGain, std::size_t n, float* tanh,
                    float* flush, float* drive);
void RunSine(const double* cycles, std::size_t n, double* sine);
// The oscillator's readers at phase, increment and (widened float) pulse width; `triangle` holds
// the integrator state going in and coming out.
void RunOscillator(const double* phase, const double* increment, const double* width, std::size_t n, float* saw,
                   float* pulse, float* triangleOut, float* triangle, float* sine, double* next);
// One state-variable step: in[0..6] = x, s1, s2, a1, a2, a3, k; out[0..4] = band, low, high,
// next1, next2.
void RunSvf(const float* const* in, std::size_t n, float* const* out);
// One ladder sample: in[0..10] = x, drive gain, bias, tanh of the bias, h, feedback, output
// compensation, s1 .. s4; out[0..4] = x, s1 .. s4.
void RunLadder(const float* const* in, std::size_t n, float* const* out);

} // namespace kestrune::dsp::lane_blocks_test
