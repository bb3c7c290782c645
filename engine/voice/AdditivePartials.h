#pragma once
// The additive source of a voice: up to 48 sine partials below the band limit. Per-sample code,
// included by the voice render only.
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

inline float Voice::RenderAdditivePartials(const Patch& patch)
{
    PartialTable& t = partials_;
    const std::uint32_t partials = std::clamp<std::uint32_t>(patch.add.partials, 1, kPartialMax);
    partialBank_.Tune(static_cast<double>(frequency_ * vibratoRatios_[kSlotAdditive]), t.ratios, oversampledRate_);
    // The sum stops at the first partial at or above 0.475 of the rate; later ones keep their phases.
    const std::uint32_t rendered = std::min(partials, partialBank_.BelowLimit());
    if (!t.normaliserValid || rendered != t.renderedCount) {
        const double magnitude = t.sums[rendered];
        t.normaliser = magnitude > 1e-9 ? std::sqrt(0.65 * magnitude) : 0.0;
        t.renderedCount = rendered;
        t.normaliserValid = true;
    }
    const double sum = partialBank_.Next(rendered, t.wideAmplitudes, patch.mix.engine[kSlotAdditive].enabled);
    return t.normaliser > 0.0 ? static_cast<float>(sum / t.normaliser) : 0.0f;
}

} // namespace kestrune::dsp
