#pragma once

namespace kestrune::dsp {

// Cubic soft clip: z - z^3 / 3 inside -1..1, held at +-2/3 outside.
inline double SoftClip(double z) {
    if (z > 1.0) return 2.0 / 3.0;
    if (z < -1.0) return -2.0 / 3.0;
    return z - z * z * z / 3.0;
}

// Antiderivative of SoftClip, for the antialiased shaper.
inline double SoftClipIntegral(double z) {
    const double a = z < 0.0 ? -z : z;
    if (a > 1.0) return (2.0 / 3.0) * a - 0.25;
    const double z2 = z * z;
    return z2 / 2.0 - z2 * z2 / 12.0;
}

} // namespace kestrune::dsp
