#pragma once
#include "engine/voice/CycleSine.h"
#include "engine/voice/PartialSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace kestrune::dsp {

// The running sines of the additive source: per partial a phase in cycles, advanced by
// phase = frac(phase + increment) in double exactly as the source defines it, and beside it the
// pair (sin, cos) of that phase carried by a rotation per sample (a recurrence), so a sample
// costs a few multiplications per partial instead of a sine. The pair is taken afresh from the
// phase whenever the increments change and every kReseedSamples samples, which keeps it within
// about 1e-14 of the library sine of the phase.
class PartialBank {
public:
    static constexpr int kPartials = 48;
    static constexpr std::uint32_t kReseedSamples = 1024;
    static_assert(kPartials % partial_steps::kSumLanes == 0, "the steps read whole vectors of partials");

    // Note start: every phase back to 0.
    void ResetPhases()
    {
        std::fill(std::begin(phases_), std::end(phases_), 0.0);
        std::fill(std::begin(sines_), std::end(sines_), 0.0);
        std::fill(std::begin(cosines_), std::end(cosines_), 1.0);
        incrementsValid_ = false;
    }

    // Forces new increments at the next sample (new ratios or a new rate).
    void InvalidateIncrements() { incrementsValid_ = false; }

    // Increments frequency / rate for the partials below 0.475 of the rate, for `fundamental`
    // times each ratio; nothing when the fundamental and the ratios stayed the same.
    void Tune(double fundamental, const double* ratios, double rate)
    {
        if (incrementsValid_ && fundamental == fundamental_)
            return;
        fundamental_ = fundamental;
        const double limit = 0.475 * rate;
        belowLimit_ = kPartials;
        small_ = true;
        forward_ = true;
        for (int i = 0; i < kPartials; ++i) {
            const double hertz = fundamental * ratios[i];
            if (hertz >= limit) {
                belowLimit_ = static_cast<std::uint32_t>(i);
                break;
            }
            increments_[i] = hertz / rate;
            small_ = small_ && std::fabs(increments_[i]) < 1.0;
            forward_ = forward_ && !std::signbit(increments_[i]);
            stepSines_[i] = SineOfCycles(increments_[i]);
            stepCosines_[i] = SineOfCycles(increments_[i] + 0.25);
        }
        incrementsValid_ = true;
        Reseed();
    }

    // Partials 0 .. belowLimit-1 lie below the band limit.
    std::uint32_t BelowLimit() const { return belowLimit_; }

    // One sample of the first `count` partials (at most BelowLimit): the sum of sin(2 pi phase)
    // times each amplitude when `sounding`, then every phase moves on. Later partials stand still.
    // `amplitudes` holds kPartials values (the steps read whole vectors).
    double Next(std::uint32_t count, const double* amplitudes, bool sounding)
    {
        if (++sinceReseed_ >= kReseedSamples)
            Reseed();
        double sum = 0.0;
        std::uint32_t i = 0;
        if (small_)
            i = steps_({sines_, cosines_, phases_, stepSines_, stepCosines_, increments_, amplitudes}, count, sounding,
                       &sum);
        for (; i < count; ++i) {
            const double s = sines_[i];
            const double c = cosines_[i];
            if (sounding)
                sum += s * amplitudes[i];
            sines_[i] = s * stepCosines_[i] + c * stepSines_[i];
            cosines_[i] = c * stepCosines_[i] - s * stepSines_[i];
            const double p = phases_[i] + increments_[i];
            phases_[i] = p - std::floor(p);
        }
        return sum;
    }

    // `samples` samples of Next in a row at one tuning, each sample's sum to sums[j]: the same
    // sums, phases and reseeds bit for bit, with the partials held in registers across the run
    // instead of one dispatched step per sample.
    void NextRun(std::uint32_t count, const double* amplitudes, bool sounding, std::uint32_t samples, double* sums)
    {
        if (!small_) {
            for (std::uint32_t j = 0; j < samples; ++j)
                sums[j] = Next(count, amplitudes, sounding);
            return;
        }
        while (samples > 0) {
            // Next reseeds when its count reaches kReseedSamples and then steps from the fresh pair.
            std::uint32_t m;
            if (sinceReseed_ + 1 >= kReseedSamples) {
                Reseed();
                m = std::min({samples, kReseedSamples, partial_steps::kRunSamples});
                sinceReseed_ = m - 1;
            } else {
                m = std::min({samples, kReseedSamples - 1 - sinceReseed_, partial_steps::kRunSamples});
                sinceReseed_ += m;
            }
            runs_({sines_, cosines_, phases_, stepSines_, stepCosines_, increments_, amplitudes}, count, sounding, m, sums,
                  forward_);
            sums += m;
            samples -= m;
        }
    }

    double Phase(int partial) const { return phases_[partial]; }

    // False steps the partials with the plain build even where vector code runs (tests, and
    // voices kept off the vector paths).
    void UseAvx2(bool on)
    {
        steps_ = partial_steps::ChooseSteps(on);
        runs_ = partial_steps::ChooseRuns(on);
    }

private:
    void Reseed()
    {
        sinceReseed_ = 0;
        for (int i = 0; i < kPartials; ++i) {
            sines_[i] = SineOfCycles(phases_[i]);
            cosines_[i] = SineOfCycles(phases_[i] + 0.25);
        }
    }

    alignas(32) double phases_[kPartials] = {};
    alignas(32) double increments_[kPartials] = {};
    alignas(32) double sines_[kPartials] = {};
    alignas(32) double cosines_[kPartials] = {};
    alignas(32) double stepSines_[kPartials] = {};
    alignas(32) double stepCosines_[kPartials] = {};
    double fundamental_ = 0.0;
    std::uint32_t belowLimit_ = 0;
    std::uint32_t sinceReseed_ = 0;
    bool small_ = true;
    bool forward_ = true; // no increment below the limit has its sign bit set
    bool incrementsValid_ = false;
    partial_steps::StepFunction steps_ = partial_steps::ChooseSteps(true);
    partial_steps::RunFunction runs_ = partial_steps::ChooseRuns(true);
};

} // namespace kestrune::dsp
