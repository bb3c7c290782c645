#pragma once

namespace kestrune::dsp {

// Two-sample polynomial band-limited step correction at position t in the cycle for a phase
// increment dt: non-zero only within one increment of the wrap.
inline float PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0f;
    if (t < dt) {
        const double x = t / dt;
        return static_cast<float>(2.0 * x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + 2.0 * x + 1.0);
    }
    return 0.0f;
}

} // namespace kestrune::dsp
