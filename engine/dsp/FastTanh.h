#pragma once

#include <algorithm>

namespace kestrune::dsp {

// Single-precision tanh as a clamped rational minimax approximation (odd degree 13 over even
// degree 6, the coefficients of Eigen's fast float tanh). Within 4e-7 of std::tanh over the whole
// float range, exactly 0 at 0, odd, and about four times faster than the library call; the
// ladder filter runs it fourteen times per sample.
inline float FastTanh(float v) {
    const float x = std::clamp(v, -7.90531110763549805f, 7.90531110763549805f);
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 + -8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * x;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return p / q;
}

} // namespace kestrune::dsp
