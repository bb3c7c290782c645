#include "learn/FourierTransform.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace kestrune::learn {

// Iterative radix-2 decimation in time (Cooley-Tukey), twiddles by repeated rotation.
void TransformInPlace(std::span<std::complex<double>> a)
{
    const std::size_t n = a.size();
    if (n < 2)
        return;
    if (!std::has_single_bit(n))
        throw std::invalid_argument("transform length must be a power of two");

    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }

    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        const std::size_t half = len / 2;
        for (std::size_t start = 0; start < n; start += len) {
            std::complex<double> twiddle(1.0, 0.0);
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + half] * twiddle;
                a[start + k] = u + v;
                a[start + k + half] = u - v;
                twiddle *= step;
            }
        }
    }
}

} // namespace kestrune::learn
