#include "learn/FourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
