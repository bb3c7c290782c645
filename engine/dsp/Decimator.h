#pragma once

#include <cstdint>

namespace kestrune::dsp {

// Windowed-sinc FIR that brings an oversampled signal back to the output rate: the owner pushes
// `factor` samples and reads one output. The history holds every sample twice so that the window
// of the last `taps` samples is always one contiguous run.
class Decimator {
public:
    static constexpr std::uint32_t kMaxTaps = 47;

    Decimator() { Prepare(1); }

    // Factor 1, 2 or 4 (clamped); 1, 31 or 47 taps; DC gain 1. Clears the history.
    void Prepare(std::uint32_t factor);
    void Reset();
    void FillHistory(float value);

    void Push(float x) {
        history_[position_] = x;
        history_[position_ + taps_] = x;
        position_ = position_ + 1 == taps_ ? 0 : position_ + 1;
    }

    float Output() const {
        const float* window = history_ + position_; // oldest sample first
        if (taps_ == 1) return window[0];
        // Products of floats are exact in double; four partial sums keep the adds independent.
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        for (std::uint32_t j = 0; j < paddedTaps_; j += 4) {
            a0 += static_cast<double>(windowCoefficients_[j]) * window[j];
            a1 += static_cast<double>(windowCoefficients_[j + 1]) * window[j + 1];
            a2 += static_cast<double>(windowCoefficients_[j + 2]) * window[j + 2];
            a3 += static_cast<double>(windowCoefficients_[j + 3]) * window[j + 3];
        }
        return static_cast<float>((a0 + a1) + (a2 + a3));
    }

    std::uint32_t Factor() const { return factor_; }
    std::uint32_t TapCount() const { return taps_; }
    // Coefficient k applies to the sample k steps back from the newest (k = 0 is the newest).
    float Coefficient(std::uint32_t k) const { return windowCoefficients_[taps_ - 1 - k]; }

private:
    std::uint32_t factor_ = 1;
    std::uint32_t taps_ = 1;
    std::uint32_t paddedTaps_ = 4; // taps rounded up to a multiple of 4; the extra weights are 0
    std::uint32_t position_ = 0;
    // Indexed by window slot, oldest first: slot j holds the coefficient of the sample taps-1-j back.
    alignas(16) float windowCoefficients_[48] = {};
    alignas(16) float history_[2 * kMaxTaps] = {};
};

} // namespace kestrune::dsp
