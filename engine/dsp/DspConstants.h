#pragma once
// The engine's constants, apart from DspMath.h so that files compiled once per SIMD target can
// include them before Highway's target loop.

namespace kestrune::dsp {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr float kPiF = 3.1415927f;

} // namespace kestrune::dsp
