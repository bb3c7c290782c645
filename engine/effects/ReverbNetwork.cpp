/*
 * Runs a recirculating tank: Process smooths the controls, reads and damps every line, mixes the
 * results, then writes them back with the new send added. Prepare has to come first, since until
 * then Process returns silence without moving any state. The read lengths follow the smoothed
 * size, and the feedback gains follow those lengths and the smoothed decay, so lengths are
 * refreshed before gains.
 */
#include "engine/effects/ReverbNetwork.h"

#include "engine/dsp/DspMath.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

namespace kestrune::dsp {
namespace {

// Storage of each line in seconds, and the base delay each line reads at size 0 .. 1 (scaled
// by 0.62 .. 1.5).
constexpr double kLineSeconds[ReverbNetwork::kLineCount] = {0.075, 0.083, 0.091, 0.099, 0.109, 0.121, 0.133, 0.147};
constexpr double kBaseSeconds[ReverbNetwork::kLineCount] = {0.0297, 0.0343, 0.0391, 0.0437,
                                                            0.0503, 0.0569, 0.0631, 0.0719};
constexpr double kLn0001 = -6.907755278982137; // ln(0.001): a 60 dB fall

} // namespace

void ReverbNetwork::Prepare(double sampleRate) {
    sampleRate_ = AtLeastOne(sampleRate);
    for (int k = 0; k < kLineCount; ++k)
        lines_[k].Prepare(static_cast<std::size_t>(std::ceil(kLineSeconds[k] * sampleRate_)) + 8);
    // NaN compares unequal to every size, so the next Process recomputes the lengths even if the
    // size has not moved.
    lengthsSize_ = std::numeric_limits<float>::quiet_NaN(); // the rate changed: compute them again
    size_.coefficient = decay_.coefficient = RetainCoefficient(0.07, sampleRate_);
    dampingAmount_.coefficient = width_.coefficient = RetainCoefficient(0.05, sampleRate_);
    size_.Snap(0.62f);
    decay_.Snap(2.8f);
    dampingAmount_.Snap(0.48f);
    width_.Snap(0.92f);
    Reset();
}

void ReverbNetwork::Reset() {
    for (DelayLine& line : lines_) line.Clear();
    std::fill(std::begin(damping_), std::end(damping_), 0.0f);
    std::fill(std::begin(gains_), std::end(gains_), 0.7f);
    counter_ = 0;
}

void ReverbNetwork::UpdateGains(const float* lengths) {
    const double decay = decay_.current;
    for (int k = 0; k < kLineCount; ++k) {
        // A line read 0.05 s back with a 2.5 s decay gets exp(-6.9078 / 50), about 0.871; fifty
        // passes then multiply to 0.001.
        const double g = std::exp(static_cast<double>(lengths[k]) / sampleRate_ * kLn0001 / decay);
        gains_[k] = static_cast<float>(std::clamp(g, 0.0, 0.997));
    }
}

StereoSample ReverbNetwork::Process(StereoSample send, const EffectsParams& fx) {
    if (!lines_[0].IsPrepared()) return {};
    const float size = size_.Next(SafeClamp(fx.reverb_size, 0.0f, 1.0f));
    decay_.Next(SafeClamp(fx.reverb_decay, 0.15f, 20.0f));
    const float damping = dampingAmount_.Next(SafeClamp(fx.reverb_damping, 0.0f, 1.0f));
    const float width = width_.Next(SafeClamp(fx.reverb_width, 0.0f, 1.0f));

    const std::uint32_t n = counter_++;
    // The pole runs from 0.08 to 0.98. Weighting the input by 1 - pole keeps unity gain at DC, so
    // damping shortens the highs while the line gains set the low-frequency decay.
    const float pole = 0.9f * damping * damping + 0.08f;
    const float through = 1.0f - pole;

    // The lengths depend on the smoothed size alone: kept while it holds still.
    if (size != lengthsSize_) {
        lengthsSize_ = size;
        const double scale = 0.88 * size + 0.62;
        for (int k = 0; k < kLineCount; ++k) lengths_[k] = static_cast<float>(scale * kBaseSeconds[k] * sampleRate_);
    }
    const float* lengths = lengths_;
    if (n % 32 == 0) UpdateGains(lengths);

    float y[kLineCount];
    float sum = 0.0f;
    for (int k = 0; k < kLineCount; ++k) {
        // Flushed so that a dying tail reaches 0 instead of circulating as denormals.
        y[k] = FlushTiny(through * lines_[k].Read(lengths[k]) + pole * damping_[k]);
        damping_[k] = y[k];
        sum += y[k];
    }

    const float a = 0.115f * (send.left + send.right);
    const float b = 0.115f * (send.right - send.left);
    const float c = 0.115f * (send.left - send.right);
    const float input[kLineCount] = {a, b, c, a, b, c, -a, b};
    // All reads are finished before the first write, so every line receives the same instant's
    // mix. A quarter of the sum less the line's own value preserves energy across eight lines,
    // leaving loss to the gains and damping.
    for (int k = 0; k < kLineCount; ++k) lines_[k].Write((0.25f * sum - y[k]) * gains_[k] + input[k]);

    const float p = 0.34f * (y[0] - y[2] + y[4] + y[6]);
    const float q = 0.34f * (y[1] + y[3] - y[5] + y[7]);
    const float mid = 0.5f * (p + q);
    // Width 0 sends the mid to both sides; width 1 gives back p on the left and q on the right.
    const float side = 0.5f * (p - q) * width;
    return {mid + side, mid - side};
}

} // namespace kestrune::dsp
