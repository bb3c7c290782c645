#pragma once
#include <cmath>

namespace kestrune::dsp {

// Peak limiter at -1 dBFS on the stereo output: the gain drops at once to whatever keeps the
// louder channel at the ceiling and recovers with an 80 ms one-pole release.
class OutputLimiter {
public:
    static constexpr double kCeiling = 0.8912509083747864; // 10^(-1/20)
    static constexpr float kCeilingFloat = 0.8912509f;

    void Prepare(double sampleRate)
    {
        release_ = 1.0 - std::exp(-1.0 / (0.08 * sampleRate));
        gain_ = 1.0;
    }
    void Reset() { gain_ = 1.0; }

    // Moves the gain for this sample's peak and returns it; the caller multiplies in double.
    double Next(float left, float right)
    {
        const float peak = std::fmax(std::fabs(left), std::fabs(right));
        const double target = peak > kCeilingFloat ? kCeiling / static_cast<double>(peak) : 1.0;
        if (gain_ > target)
            gain_ = target;
        else
            gain_ += (target - gain_) * release_;
        if (target == 1.0 && 1.0 - gain_ < static_cast<double>(0.0001f))
            gain_ = 1.0;
        return gain_;
    }

    double Gain() const { return gain_; }

private:
    double gain_ = 1.0;
    double release_ = 0.0;
};

} // namespace kestrune::dsp
