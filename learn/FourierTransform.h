#pragma once
#include <complex>
#include <span>

namespace kestrune::learn {

// Forward, unscaled complex transform in place: X[k] = sum x[j] e^(-2 pi i j k / N).
// The length must be a power of two (lengths 0 and 1 are left as they are);
// any other length throws std::invalid_argument.
void TransformInPlace(std::span<std::complex<double>> values);

} // namespace kestrune::learn
