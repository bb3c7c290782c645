/*
 * Checks TransformInPlace and its variants against two transforms written out here. NaiveTransform
 * sums the definition and is compared within a tolerance; RotatingTwiddleTransform works by
 * butterflies and must be matched exactly, rounding included. The split transform, which takes
 * separate real and imaginary arrays in bit-reversed order, is in turn compared with
 * TransformInPlace. Lengths run over the powers of two from 2 to 8192, and a few others must be
 * refused.
 */
#include "learn/FourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

using kestrune::learn::TransformInPlace;
using Complex = std::complex<double>;

namespace {

// The definition, summed directly (n is a power of two).
std::vector<Complex> NaiveTransform(const std::vector<Complex>& x)
{
    const std::size_t n = x.size();
    std::vector<Complex> roots(n);
    for (std::size_t j = 0; j < n; ++j)
        roots[j] = std::polar(1.0, -2.0 * std::numbers::pi * double(j) / double(n));
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        double re = 0.0, im = 0.0;
        // Adding k and masking keeps the index below n: for n = 8 and k = 3 it runs 0, 3, 6, 1, 4,
        // 7, 2, 5. The mask acts as a modulus only when n is a power of two.
        for (std::size_t j = 0, index = 0; j < n; ++j, index = (index + k) & (n - 1)) { // index = j k mod n
            re += x[j].real() * roots[index].real() - x[j].imag() * roots[index].imag();
            im += x[j].real() * roots[index].imag() + x[j].imag() * roots[index].real();
        }
        out[k] = {re, im};
    }
    return out;
}

} // namespace

TEST(FourierTransform, MatchesTheDefinitionForEveryPowerOfTwo)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n = 2; n <= 8192; n *= 2) {
        std::vector<Complex> x(n);
        for (Complex& v : x)
            v = {uniform(random), uniform(random)};
        const std::vector<Complex> expected = NaiveTransform(x);
        TransformInPlace(x);
        double worst = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(x[k] - expected[k]));
        EXPECT_LT(worst, 1e-9) << n << " points";
    }
}

TEST(FourierTransform, LeavesTrivialLengthsAndRefusesOthers)
{
    std::vector<Complex> none;
    TransformInPlace(none);
    std::vector<Complex> one = {{0.25, -2.0}};
    TransformInPlace(one);
    EXPECT_EQ(one[0], Complex(0.25, -2.0));
    for (std::size_t n : {3, 6, 12, 1000}) {
        std::vector<Complex> x(n, 1.0);
        EXPECT_THROW(TransformInPlace(x), std::invalid_argument) << n;
    }
}

namespace {

// The textbook loop: per block a rotation factor that starts at 1 and is multiplied by the
// stage's step after each butterfly.
void RotatingTwiddleTransform(std::vector<Complex>& a)
{
    const std::size_t n = a.size();
    // j counts upwards with its bits reversed: for n = 8 it takes 4, 2, 6, 1, 5, 3, 7. Swapping
    // only when i < j exchanges each pair once; a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(len);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += len) {
            // The factor is built up by repeated products, and their rounding is part of the
            // result to be matched. Computing each factor directly from its angle could change the
            // last bits.
            Complex twiddle(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[start + k];
                const Complex v = a[start + k + len / 2] * twiddle;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
                twiddle *= step;
            }
        }
    }
}

} // namespace

TEST(FourierTransform, GivesTheRotatingTwiddleLoopsBitsWithOrWithoutAFactorTable)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n = 2; n <= 8192; n *= 2) {
        std::vector<Complex> x(n);
        for (Complex& v : x)
            v = {uniform(random), uniform(random)};
        std::vector<Complex> expected = x;
        RotatingTwiddleTransform(expected);
        std::vector<Complex> plain = x;
        TransformInPlace(plain);
        const std::vector<Complex> twiddles = kestrune::learn::TransformTwiddles(n);
        // One factor for each butterfly of a block, over all stages: 1 + 2 + ... + n/2 = n - 1, so
        // 7 for n = 8.
        ASSERT_EQ(twiddles.size(), n - 1);
        TransformInPlace(x, twiddles);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(plain[k], expected[k]) << n << " points, bin " << k;
            ASSERT_EQ(x[k], expected[k]) << n << " points, bin " << k;
        }
    }
    std::vector<Complex> x(8, 1.0);
    // The table for 16 points has 15 factors where 8 points take 7; a table of the wrong size is
    // refused even though it is long enough.
    EXPECT_THROW(TransformInPlace(x, kestrune::learn::TransformTwiddles(16)), std::invalid_argument);
}

TEST(FourierTransform, TheSplitReorderedTransformGivesTheLowerHalfBitForBit)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t n = 2; n <= 8192; n *= 2) {
        const std::vector<std::uint32_t> order = kestrune::learn::BitReversedOrder(n);
        ASSERT_EQ(order.size(), n);
        std::vector<double> wr, wi;
        for (const Complex& w : kestrune::learn::TransformTwiddles(n)) {
            wr.push_back(w.real());
            wi.push_back(w.imag());
        }
        for (const bool realInput : {true, false}) {
            std::vector<Complex> x(n);
            for (Complex& v : x)
                v = {uniform(random), realInput ? 0.0 : uniform(random)};
            std::vector<double> re(n), im(n);
            // The split transform expects its input already in bit-reversed places. Reversing
            // twice gives the original index, so writing to order[j] equals reading from it. This
            // copy has to come before TransformInPlace(x), which overwrites the samples.
            for (std::size_t j = 0; j < n; ++j) {
                re[order[j]] = x[j].real();
                im[order[j]] = x[j].imag();
            }
            TransformInPlace(x);
            kestrune::learn::TransformReorderedLowerHalf(re, im, wr, wi);
            // Bins 0 to n/2 are compared, both ends included. For real input the remaining bins
            // are conjugates of these; complex input has no such symmetry, but its lower half must
            // match as well.
            for (std::size_t k = 0; k <= n / 2; ++k) {
                ASSERT_EQ(re[k], x[k].real()) << n << " points, bin " << k;
                ASSERT_EQ(im[k], x[k].imag()) << n << " points, bin " << k;
            }
        }
    }
}
