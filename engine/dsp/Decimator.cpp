/*
 * Designs the low pass for the chosen factor and lays its weights out in the order in which Output
 * reads the window. Prepare ends in Reset, because the taps count sets where Push puts the second
 * copy of a sample, so old history would not line up.
 */
#include "engine/dsp/Decimator.h"

#include "engine/dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::dsp {

void Decimator::Prepare(std::uint32_t factor) {
    factor_ = std::clamp<std::uint32_t>(factor, 1, 4);
    taps_ = factor_ == 1 ? 1 : factor_ == 2 ? 31 : kMaxTaps;
    paddedTaps_ = (taps_ + 3) / 4 * 4;
    // The slots from taps_ up to paddedTaps_ must weigh 0, also after a longer filter: 31 taps are
    // read as 32.
    std::fill(std::begin(windowCoefficients_), std::end(windowCoefficients_), 0.0f);

    if (factor_ == 1) {
        windowCoefficients_[0] = 1.0f;
    } else {
        // Blackman-windowed sinc low pass with its corner at 0.46 of the output band.
        const double n = static_cast<double>(taps_);
        // Both tap counts are odd, so the centre is a whole index (15 or 23), where the sinc takes
        // its limit 2g instead of 0/0.
        const double centre = (n - 1.0) / 2.0;
        const double g = 0.46 / static_cast<double>(factor_);
        double coefficients[kMaxTaps] = {};
        double sum = 0.0;
        for (std::uint32_t j = 0; j < taps_; ++j) {
            const double d = static_cast<double>(j) - centre;
            const double h = std::fabs(d) < 1e-12 ? 2.0 * g : std::sin(kTwoPi * g * d) / (kPi * d);
            const double w = 0.42 - 0.5 * std::cos(kTwoPi * j / (n - 1.0)) + 0.08 * std::cos(2.0 * kTwoPi * j / (n - 1.0));
            coefficients[j] = h * w;
            sum += coefficients[j];
        }
        const bool normalise = std::fabs(sum) > 1e-12;
        // Coefficient k weights the sample k steps back; the window runs oldest first.
        for (std::uint32_t k = 0; k < taps_; ++k) {
            const double c = normalise ? coefficients[k] / sum : coefficients[k];
            windowCoefficients_[taps_ - 1 - k] = static_cast<float>(c);
        }
    }
    Reset();
}

void Decimator::Reset() {
    std::fill(std::begin(history_), std::end(history_), 0.0f);
    position_ = 0;
}

// The position can stay, as all slots are equal; the output then settles at value, up to rounding.
void Decimator::FillHistory(float value) { std::fill(std::begin(history_), std::end(history_), value); }

} // namespace kestrune::dsp
