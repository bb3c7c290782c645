#pragma once
#include <cstdint>

namespace kestrune::dsp::partial_amplitudes {

// The inputs of the additive source's amplitudes for partials from .. count-1 (both multiples of 8).
struct AmplitudeInputs {
    const double* variationSines; // per partial, or null for a table without variation
    double shimmer;               // the variation's depth, read only with variationSines
    double oddWeight;             // partials 1, 3, 5, ..
    double evenWeight;            // partials 2, 4, 6, ..
    const double* slopePowers;    // per partial
    std::uint32_t count;
    std::uint32_t from = 0;
};

// Per partial i: amplitudes[i] = float(((sine * shimmer * 0.18 + 1) * weight) / slopePower) (the
// numerator is the weight itself without variation) and wide[i] = double(amplitudes[i]); a null
// `amplitudes` takes the wide values alone. Every target computes each value with the same
// operations, so the results are the same bit for bit.
using Function = void (*)(const AmplitudeInputs& in, float* amplitudes, double* wide);

// The build for the best target allowed now, or with `vectors` false the plain build.
Function Choose(bool vectors);

} // namespace kestrune::dsp::partial_amplitudes
