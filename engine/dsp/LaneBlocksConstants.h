#pragma once

// The lane blocks' polynomial constants as full vectors in memory, one row of the widest vector
// per constant. Defined in one place (not visible to the compiler as values), so the blocks read
// them as memory operands: as immediates, the compiler kept them in registers, ran out of
// registers in the per-sample loops and broadcast them again on every sample.

namespace kestrune::dsp::lane_constants {

struct alignas(64) FloatRow {
    float lanes[16];
};
struct alignas(64) DoubleRow {
    double lanes[8];
};

// FastTanh: the numerator's seven coefficients from x^0, the denominator's four from x^0, then
// the saturation point's square and 1.
enum Tanh { kP0, kP1, kP2, kP3, kP4, kP5, kP6, kQ0, kQ1, kQ2, kQ3, kTanhSaturationSquare, kTanhOne, kTanhCount };
extern const FloatRow kTanh[kTanhCount];

// SineOfCycles: the rounding constant, 1/2, then the eight coefficients from x^1.
enum Sine { kRound, kHalf, kS0, kS1, kS2, kS3, kS4, kS5, kS6, kS7, kSineCount };
extern const DoubleRow kSine[kSineCount];

} // namespace kestrune::dsp::lane_constants
