#include "learn/FourierTransform.h"

#include "learn/ProcessorClones.h"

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

// One stage's butterflies of the split transform, the same arithmetic as Transform's: only the
// order of the independent butterflies differs, so the compiler may run several side by side.
[[gnu::always_inline]] inline void SplitButterflies(double* __restrict lr, double* __restrict li, double* __restrict hr,
                                                    double* __restrict hi, const double* __restrict wr,
                                                    const double* __restrict wi, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        const double vr = hr[k] * wr[k] - hi[k] * wi[k];
        const double vi = hr[k] * wi[k] + hi[k] * wr[k];
        const double ur = lr[k];
        const double ui = li[k];
        lr[k] = ur + vr;
        li[k] = ui + vi;
        hr[k] = ur - vr;
        hi[k] = ui - vi;
    }
}

KESTRUNE_PROCESSOR_CLONES
void SplitTransform(double* re, double* im, std::size_t n, const double* wr, const double* wi)
{
    std::size_t len = 2;
    if (n >= 8) {
        // The first two stages together, four values at a time: the same butterflies, kept in
        // registers between the stages instead of two passes of one- and two-wide blocks.
        const double w1r = wr[0], w1i = wi[0];               // stage 2's factor
        const double w2r0 = wr[1], w2i0 = wi[1], w2r1 = wr[2], w2i1 = wi[2]; // stage 4's two
        for (std::size_t start = 0; start < n; start += 4) {
            double* r = re + start;
            double* i = im + start;
            double ar[4], ai[4];
            for (std::size_t b = 0; b < 4; b += 2) {
                const double vr = r[b + 1] * w1r - i[b + 1] * w1i;
                const double vi = r[b + 1] * w1i + i[b + 1] * w1r;
                ar[b] = r[b] + vr;
                ai[b] = i[b] + vi;
                ar[b + 1] = r[b] - vr;
                ai[b + 1] = i[b] - vi;
            }
            const double v0r = ar[2] * w2r0 - ai[2] * w2i0;
            const double v0i = ar[2] * w2i0 + ai[2] * w2r0;
            const double v1r = ar[3] * w2r1 - ai[3] * w2i1;
            const double v1i = ar[3] * w2i1 + ai[3] * w2r1;
            r[0] = ar[0] + v0r;
            i[0] = ai[0] + v0i;
            r[2] = ar[0] - v0r;
            i[2] = ai[0] - v0i;
            r[1] = ar[1] + v1r;
            i[1] = ai[1] + v1i;
            r[3] = ar[1] - v1r;
            i[3] = ai[1] - v1i;
        }
        len = 8;
    }
    for (; len < n; len <<= 1) {
        const std::size_t half = len / 2;
        for (std::size_t start = 0; start < n; start += len)
            SplitButterflies(re + start, im + start, re + start + half, im + start + half, wr + (half - 1),
                             wi + (half - 1), half);
    }
    // The last stage: its lower outputs are bins 0 .. N/2 - 1 and its first upper one is bin N/2.
    const std::size_t half = n / 2;
    const double* w0r = wr + (half - 1);
    const double* w0i = wi + (half - 1);
    const double vr0 = re[half] * w0r[0] - im[half] * w0i[0];
    const double vi0 = re[half] * w0i[0] + im[half] * w0r[0];
    const double ur0 = re[0];
    const double ui0 = im[0];
    for (std::size_t k = 0; k < half; ++k) {
        const double vr = re[half + k] * w0r[k] - im[half + k] * w0i[k];
        const double vi = re[half + k] * w0i[k] + im[half + k] * w0r[k];
        re[k] = re[k] + vr;
        im[k] = im[k] + vi;
    }
    re[half] = ur0 - vr0;
    im[half] = ui0 - vi0;
}

} // namespace

std::vector<std::uint32_t> BitReversedOrder(std::size_t n)
{
    std::vector<std::uint32_t> out(n, 0);
    if (n < 2)
        return out;
    RequirePowerOfTwo(n);
    const int bits = std::countr_zero(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        out[i] = static_cast<std::uint32_t>(r);
    }
    return out;
}

void TransformReorderedLowerHalf(std::span<double> re, std::span<double> im, std::span<const double> twiddleRe,
                                 std::span<const double> twiddleIm)
{
    SplitTransform(re.data(), im.data(), re.size(), twiddleRe.data(), twiddleIm.data());
}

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
