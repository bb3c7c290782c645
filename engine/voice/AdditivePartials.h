#pragma once
// The additive source of a voice: up to 48 sine partials below the band limit. Per-sample code,
// included by the voice render only.
#include "engine/dsp/HeldRun.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kestrune::dsp {

inline float Voice::RenderAdditivePartials(const Patch& patch)
{
    return RenderAdditivePartials(patch, frequency_ * vibratoRatios_[kSlotAdditive]);
}

inline std::uint32_t Voice::TuneAdditivePartials(const Patch& patch, float fundamentalHz)
{
    PartialTable& t = partials_;
    const std::uint32_t partials = std::clamp<std::uint32_t>(patch.add.partials, 1, kPartialMax);
    partialBank_.Tune(static_cast<double>(fundamentalHz), t.ratios, oversampledRate_);
    // The sum stops at the first partial at or above 0.475 of the rate; later ones keep their phases.
    const std::uint32_t rendered = std::min(partials, partialBank_.BelowLimit());
    if (!t.normaliserValid || rendered != t.renderedCount) {
        // The amplitudes of the rendered partials, in whole vectors of eight: each one is computed
        // alone, so weighing them in parts gives the same values.
        if (t.weighedCount < rendered) {
            const std::uint32_t count = (rendered + 7) / 8 * 8;
            static_assert(kPartialMax % 8 == 0);
            const partial_amplitudes::AmplitudeInputs in{t.weighVaried ? t.variationSines : nullptr,
                                                         t.weighShimmer,
                                                         t.oddWeight,
                                                         t.evenWeight,
                                                         t.slopePowers,
                                                         count,
                                                         t.weighedCount};
            t.weigh(in, nullptr, t.wideAmplitudes);
            t.weighedCount = count;
        }
        // sums[i + 1] = sums[i] + |amplitude i|, in partial order from 0.
        if (t.sumCount <= rendered) {
            // Locals: the stores to the sums could otherwise alias the table's other fields.
            const std::size_t from = t.sumCount;
            const std::size_t count = std::size_t{rendered} + 1 - from;
            const double* amplitudes = t.wideAmplitudes + (from - 1);
            double* sums = t.sums + from;
            double sum = sums[-1];
            std::size_t k = 0;
            // Four at a time: the adds stay in order, the loop's own steps are shared.
            for (; k + 4 <= count; k += 4) {
                const double s0 = sum + std::fabs(amplitudes[k]);
                const double s1 = s0 + std::fabs(amplitudes[k + 1]);
                const double s2 = s1 + std::fabs(amplitudes[k + 2]);
                sum = s2 + std::fabs(amplitudes[k + 3]);
                sums[k] = s0;
                sums[k + 1] = s1;
                sums[k + 2] = s2;
                sums[k + 3] = sum;
            }
            for (; k < count; ++k) {
                sum += std::fabs(amplitudes[k]);
                sums[k] = sum;
            }
            t.sumCount = rendered + 1;
        }
        const double magnitude = t.sums[rendered];
        t.normaliser = magnitude > 1e-9 ? std::sqrt(0.65 * magnitude) : 0.0;
        t.renderedCount = rendered;
        t.normaliserValid = true;
    }
    return rendered;
}

inline float Voice::RenderAdditivePartials(const Patch& patch, float fundamentalHz)
{
    const PartialTable& t = partials_;
    const std::uint32_t rendered = TuneAdditivePartials(patch, fundamentalHz);
    const double sum = partialBank_.Next(rendered, t.wideAmplitudes, patch.mix.engine[kSlotAdditive].enabled);
    return t.normaliser > 0.0 ? static_cast<float>(sum / t.normaliser) : 0.0f;
}

inline void Voice::RenderAdditivePartials(const Patch& patch, const float* fundamentalHz, float* out,
                                          std::uint32_t samples)
{
    const PartialTable& t = partials_;
    const bool sounding = patch.mix.engine[kSlotAdditive].enabled;
    double sums[partial_steps::kRunSamples];
    std::uint32_t j = 0;
    while (j < samples) {
        const std::uint32_t rendered = TuneAdditivePartials(patch, fundamentalHz[j]);
        // The samples ahead at the same fundamental keep this tuning and step together.
        const std::uint32_t m = HeldRun(fundamentalHz + j, std::min(samples - j, partial_steps::kRunSamples));
        const std::uint32_t e = j + m;
        partialBank_.NextRun(rendered, t.wideAmplitudes, sounding, m, sums);
        float* to = out + j;
        if (t.normaliser > 0.0) {
            const double normaliser = t.normaliser;
            for (std::uint32_t k = 0; k < m; ++k)
                to[k] = static_cast<float>(sums[k] / normaliser);
        } else {
            std::fill(to, to + m, 0.0f);
        }
        j = e;
    }
}

} // namespace kestrune::dsp
