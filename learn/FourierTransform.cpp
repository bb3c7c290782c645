#include "learn/FourierTransform.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace kestrune::learn {
namespace {

void RequirePowerOfTwo(std::size_t n)
{
    if (!std::has_single_bit(n))
        throw std::invalid_argument("transform length must be a power of two");
}

// Iterative radix-2 decimation in time (Cooley-Tukey). Every block of a stage uses the same
// rotation factors, 1, w, w^2 ... by repeated multiplication, so they are made once per stage.
void Transform(std::span<std::complex<double>> a, std::span<const std::complex<double>> twiddles)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }

    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const std::complex<double>* w = twiddles.data() + (half - 1);
        for (std::size_t start = 0; start < n; start += len) {
            std::complex<double>* lo = a.data() + start;
            std::complex<double>* hi = lo + half;
            for (std::size_t k = 0; k < half; ++k) {
                // v = hi x w written out: the product of finite values without the library's
                // infinity recovery, which keeps the loop free of calls.
                const double vr = hi[k].real() * w[k].real() - hi[k].imag() * w[k].imag();
                const double vi = hi[k].real() * w[k].imag() + hi[k].imag() * w[k].real();
                const double ur = lo[k].real();
                const double ui = lo[k].imag();
                lo[k] = {ur + vr, ui + vi};
                hi[k] = {ur - vr, ui - vi};
            }
        }
    }
}

} // namespace

std::vector<std::complex<double>> TransformTwiddles(std::size_t n)
{
    std::vector<std::complex<double>> out;
    if (n < 2)
        return out;
    RequirePowerOfTwo(n);
    out.reserve(n - 1);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        std::complex<double> twiddle(1.0, 0.0);
        for (std::size_t k = 0; k < len / 2; ++k) {
            out.push_back(twiddle);
            twiddle *= step;
        }
    }
    return out;
}

void TransformInPlace(std::span<std::complex<double>> a)
{
    if (a.size() < 2)
        return;
    RequirePowerOfTwo(a.size());
    Transform(a, TransformTwiddles(a.size()));
}

void TransformInPlace(std::span<std::complex<double>> a, std::span<const std::complex<double>> twiddles)
{
    if (a.size() < 2)
        return;
    RequirePowerOfTwo(a.size());
    if (twiddles.size() != a.size() - 1)
        throw std::invalid_argument("rotation factors of another transform size");
    Transform(a, twiddles);
}

} // namespace kestrune::learn
