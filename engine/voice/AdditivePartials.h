#pragma once
// The additive source of a voice: up to 48 sine partials below the band limit, two partials at a
// time. Per-sample code, included by the voice render only.
#include "engine/voice/CycleSine.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrune::dsp {

inline void Voice::UpdatePartialIncrements(double fundamental)
{
    PartialTable& t = partials_;
    const double limit = 0.475 * oversampledRate_;
    t.incrementFrequency = fundamental;
    t.belowLimit = kPartialMax;
    t.incrementsSmall = true;
    for (std::uint32_t i = 0; i < kPartialMax; ++i) {
        const double hertz = fundamental * t.ratios[i];
        if (hertz >= limit) {
            t.belowLimit = i;
            break;
        }
        t.increments[i] = hertz / oversampledRate_;
        t.incrementsSmall = t.incrementsSmall && std::fabs(t.increments[i]) < 1.0;
    }
    t.incrementsValid = true;
}

inline float Voice::RenderAdditivePartials(const Patch& patch)
{
    PartialTable& t = partials_;
    const std::uint32_t partials = std::clamp<std::uint32_t>(patch.add.partials, 1, kPartialMax);
    const double fundamental = static_cast<double>(frequency_ * vibratoRatios_[kSlotAdditive]);
    if (!t.incrementsValid || fundamental != t.incrementFrequency)
        UpdatePartialIncrements(fundamental);
    // Partials at or above 0.475 of the rate stop the sum; they keep their phases.
    const std::uint32_t rendered = std::min(partials, t.belowLimit);
    if (!t.normaliserValid || rendered != t.renderedCount) {
        const double magnitude = t.sums[rendered];
        t.normaliser = magnitude > 1e-9 ? std::sqrt(0.65 * magnitude) : 0.0;
        t.renderedCount = rendered;
        t.normaliserValid = true;
    }

    const bool sounding = patch.mix.engine[kSlotAdditive].enabled;
    double sum = 0.0;
    std::uint32_t i = 0;
#if KESTRUNE_HAS_DOUBLE2
    if (t.incrementsSmall) {
        // With every increment inside -1..1 the fractional part needs one correction at most.
        Double2 acc = {0.0, 0.0};
        const Double2 one = {1.0, 1.0};
        const Double2 zero = {0.0, 0.0};
        for (; i + 2 <= rendered; i += 2) {
            Double2 phase, increment;
            std::memcpy(&phase, t.phases + i, sizeof phase);
            std::memcpy(&increment, t.increments + i, sizeof increment);
            if (sounding) {
                const Double2 amplitude = {static_cast<double>(t.amplitudes[i]), static_cast<double>(t.amplitudes[i + 1])};
                acc += SineOfCycles(phase) * amplitude;
            }
            Double2 p = phase + increment;
            p = p - (p >= 1.0 ? one : zero);
            p = p + (p < 0.0 ? one : zero);
            std::memcpy(t.phases + i, &p, sizeof p);
        }
        sum = acc[0] + acc[1];
    }
#endif
    for (; i < rendered; ++i) {
        if (sounding)
            sum += SineOfCycles(t.phases[i]) * static_cast<double>(t.amplitudes[i]);
        const double p = t.phases[i] + t.increments[i];
        t.phases[i] = p - std::floor(p);
    }
    return t.normaliser > 0.0 ? static_cast<float>(sum / t.normaliser) : 0.0f;
}

} // namespace kestrune::dsp
