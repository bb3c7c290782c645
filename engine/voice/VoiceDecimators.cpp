#include "engine/voice/VoiceDecimators.h"


#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrune::dsp {

namespace {

// Coefficients below this magnitude move a double sum of float samples far less than a float
// rounding step.
constexpr double kNegligibleCoefficient = 1e-12;

} // namespace

void VoiceDecimators::Prepare(std::uint32_t factor)
{
    Decimator design;
    design.Prepare(factor);
    factor_ = design.Factor();
    taps_ = design.TapCount();
    double c[Decimator::kMaxTaps] = {};
    for (std::uint32_t k = 0; k < taps_; ++k)
        c[taps_ - 1 - k] = static_cast<double>(design.Coefficient(k));
    std::copy(std::begin(c), std::end(c), std::begin(coefficients_));
    firstTap_ = 0;
    lastTap_ = taps_ - 1;
    while (firstTap_ < lastTap_ && std::fabs(c[firstTap_]) < kNegligibleCoefficient)
        ++firstTap_;
    while (lastTap_ > firstTap_ && std::fabs(c[lastTap_]) < kNegligibleCoefficient)
        --lastTap_;
    Reset();
}

void VoiceDecimators::Reset()
{
    for (auto& frame : history_)
        std::fill(std::begin(frame), std::end(frame), 0.0);
    position_ = 0;
    zeroSendRun_ = sameSendRun_ = silentRun_ = kRunCap; // an all-zero window
}

int VoiceDecimators::ChannelsToSum() const
{
    if (silentRun_ >= taps_)
        return 0;
    if (zeroSendRun_ >= taps_)
        return 2;
    return sameSendRun_ >= taps_ ? 4 : kChannels;
}

void VoiceDecimators::Output(float* out) const
{
    const VoiceDecimators* self = this;
    Run(&self, 1, &out);
}

void VoiceDecimators::OutputGroup(const VoiceDecimators* const* decimators, int count, float (*out)[kChannels])
{
    float* outs[4];
    for (int v = 0; v < count; ++v)
        outs[v] = out[v];
    Run(decimators, count, outs);
}

void VoiceDecimators::Run(const VoiceDecimators* const* decimators, int count, float* const* out)
{
    // Windows that sum the same channels share one call: 2, 4 and 6 channels.
    const double* windows[3][4];
    float* sums[3][4];
    int counts[3] = {};
    for (int v = 0; v < count; ++v) {
        const VoiceDecimators& d = *decimators[v];
        const double(*window)[kChannels] = d.history_ + d.position_; // oldest sample first
        if (d.taps_ == 1) {
            for (int c = 0; c < kChannels; ++c)
                out[v][c] = static_cast<float>(window[0][c]);
            continue;
        }
        const int channels = d.ChannelsToSum();
        std::fill(out[v] + channels, out[v] + kChannels, 0.0f);
        if (channels == 0)
            continue;
        const int kind = channels / 2 - 1;
        windows[kind][counts[kind]] = window[0];
        sums[kind][counts[kind]++] = out[v];
    }
    const VoiceDecimators& first = *decimators[0];
    for (int kind = 0; kind < 3; ++kind) {
        if (counts[kind] > 0)
            WindowSums(windows[kind], counts[kind], 2 * (kind + 1), first.coefficients_, first.firstTap_,
                       first.lastTap_, sums[kind]);
    }
    for (int i = 0; i < counts[1]; ++i) { // the reverb sends are the delay sends
        sums[1][i][4] = sums[1][i][2];
        sums[1][i][5] = sums[1][i][3];
    }
}

} // namespace kestrune::dsp
