#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrune::learn {

// Forward, unscaled complex transform in place: X[k] = sum x[j] e^(-2 pi i j k / N).
// The length must be a power of two (lengths 0 and 1 are left as they are);
// any other length throws std::invalid_argument.
void TransformInPlace(std::span<std::complex<double>> values);

// The rotation factors of every stage of an N-point transform (N - 1 values: stage 2, then
// stage 4, ...), each stage's made by repeated multiplication from 1 exactly as the transform
// makes them. Callers that transform many frames of one size make them once.
std::vector<std::complex<double>> TransformTwiddles(std::size_t size);

// The same transform with factors from TransformTwiddles(values.size()); the result is
// identical bit for bit. Throws std::invalid_argument when the sizes do not match.
void TransformInPlace(std::span<std::complex<double>> values, std::span<const std::complex<double>> twiddles);

// Where each input of an N-point transform goes before the butterflies: the bit-reversed index.
std::vector<std::uint32_t> BitReversedOrder(std::size_t size);

// The same transform on split real and imaginary parts that are already in bit-reversed order,
// with TransformTwiddles(N) split the same way, for callers that only read bins 0 .. N/2 (a
// real input's spectrum): those bins come out identical bit for bit to TransformInPlace's,
// the bins above are left unfinished. N is a power of two of at least 2; the spans must all
// be of the sizes that implies (not checked: the callers keep buffers made for one size).
void TransformReorderedLowerHalf(std::span<double> re, std::span<double> im, std::span<const double> twiddleRe,
                                 std::span<const double> twiddleIm);

} // namespace kestrune::learn
