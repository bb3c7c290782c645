#pragma once

#include "engine/effects/SoftClip.h"

#include <cmath>
#include <cstdint>

namespace kestrune::dsp {

// One channel of the warmth stage: a gentle low-shelf lift and high cut ahead of a soft clip,
// antialiased with the first-order antiderivative method (Parker, Zavalishin and Le Bivic, 2016).
// Small signals pass at unity gain and without offset; amount 0 returns the input unchanged while
// the filters keep running.
class WarmthShaper {
public:
    void Prepare(double sampleRate); // coefficients at max(rate, 1000); clears the state
    void Reset() {
        low180_ = low4800_ = 0.0f;
        previous_ = 0.0;
    }

    float Process(float x, float amount) {
        if (!std::isfinite(x)) {
            Reset();
            return 0.0f;
        }
        low180_ += (x - low180_) * a180_;
        low4800_ += (x - low4800_) * a4800_;
        const float e = 0.035f * low180_ + x - 0.08f * (x - low4800_);
        const double p = previous_;
        previous_ = e;
        if (amount < 1e-6f) return x;

        const double u = 1.7 * e + 0.08;
        const double v = 1.7 * p + 0.08;
        const double y = std::fabs(u - v) > 1e-5 ? (SoftClipIntegral(u) - SoftClipIntegral(v)) / (u - v)
                                                 : SoftClip((u + v) / 2.0);
        // (y - SoftClip(0.08)) / (1.7 * (1 - 0.08^2)): unity small-signal gain, no offset.
        const double wet = (y - 0.07982933333333334) * 0.5920242493132519;
        return x + amount * (static_cast<float>(wet) - x);
    }

    // Process at an amount below 1e-6 over a run of samples in place: the samples pass (a
    // non-finite one becomes 0 and clears the state) while the filters and the held pre-shaper
    // value advance, so a later amount shapes exactly as if every sample had gone through Process.
    void Follow(float* x, std::uint32_t count) {
        float low180 = low180_, low4800 = low4800_;
        double previous = previous_;
        for (std::uint32_t i = 0; i < count; ++i) {
            const float v = x[i];
            if (!std::isfinite(v)) {
                low180 = low4800 = 0.0f;
                previous = 0.0;
                x[i] = 0.0f;
                continue;
            }
            low180 += (v - low180) * a180_;
            low4800 += (v - low4800) * a4800_;
            previous = 0.035f * low180 + v - 0.08f * (v - low4800);
        }
        low180_ = low180;
        low4800_ = low4800;
        previous_ = previous;
    }

    float Low180() const { return low180_; }
    float Low4800() const { return low4800_; }
    double Previous() const { return previous_; }

private:
    float a180_ = 0.0f;
    float a4800_ = 0.0f;
    float low180_ = 0.0f;
    float low4800_ = 0.0f;
    double previous_ = 0.0;
};

} // namespace kestrune::dsp
