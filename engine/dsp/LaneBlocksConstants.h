#pragma once

// The lane blocks' polynomial constants as full vectors in memory, one row of the widest vector
// per constant. The rows are defined in one place (not visible to the compiler as values), so the
// vector blocks read them as memory operands: as immediates, the compiler kept them in registers,
// ran out of registers in the per-sample loops and broadcast them again on every sample. One-lane
// builds take the values themselves, which the compiler folds and keeps across a loop.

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
inline constexpr float kTanhValues[kTanhCount] = {
    4.89352455891786e-03f,  6.37261928875436e-04f,  1.48572235717979e-05f, 5.12229709037114e-08f,
    -8.60467152213735e-11f, 2.00018790482477e-13f,  -2.76076847742355e-16f, 4.89352518554385e-03f,
    2.26843463243900e-03f,  1.18534705686654e-04f,  1.19825839466702e-06f,
    7.90531110763549805f * 7.90531110763549805f, // the saturation point squared
    1.0f,
};
extern const FloatRow kTanh[kTanhCount];

// SineOfCycles: the rounding constant, 1/2, then the eight coefficients from x^1.
enum Sine { kRound, kHalf, kS0, kS1, kS2, kS3, kS4, kS5, kS6, kS7, kSineCount };
inline constexpr double kSineValues[kSineCount] = {
    6755399441055744.0, 0.5,
    6.283185307179585,  -41.341702240398284, 81.60524927557977, -76.70585968962867,
    42.05868995395094,  -15.09450614073429,  3.817365633469135, -0.6925067010720717,
};
extern const DoubleRow kSine[kSineCount];

} // namespace kestrune::dsp::lane_constants
