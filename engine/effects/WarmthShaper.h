#pragma once

#include "engine/effects/SoftClip.h"

#include <cmath>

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
        const float e = PreShaped(x);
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

    // Process at an amount below 1e-6, in two parts for a run of samples: FollowSample for each
    // sample passes it (a non-finite one becomes 0 and clears the state) while the filters follow
    // it, and EndFollow, given the run's last input, sets the held pre-shaper value. So a later
    // amount shapes exactly as if every sample had gone through Process.
    float FollowSample(float x) {
        if (!std::isfinite(x)) {
            Reset();
            return 0.0f;
        }
        low180_ += (x - low180_) * a180_;
        low4800_ += (x - low4800_) * a4800_;
        return x;
    }
    void EndFollow(float lastInput) {
        previous_ = std::isfinite(lastInput) ? PreShaped(lastInput) : 0.0f;
    }

    float Low180() const { return low180_; }
    float Low4800() const { return low4800_; }
    double Previous() const { return previous_; }

private:
    // The shelf and high cut ahead of the clip, on the filters' values after x.
    float PreShaped(float x) const { return 0.035f * low180_ + x - 0.08f * (x - low4800_); }

    float a180_ = 0.0f;
    float a4800_ = 0.0f;
    float low180_ = 0.0f;
    float low4800_ = 0.0f;
    double previous_ = 0.0;
};

} // namespace kestrune::dsp
