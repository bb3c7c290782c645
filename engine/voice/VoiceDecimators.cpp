#include "engine/voice/VoiceDecimators.h"


#include <algorithm>
#include <cmath>
#include <cstring>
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
    sums_ = ChooseWindowSums();
    lineSums_ = ChooseLineSums();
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
    lent_ = {};
    for (auto& frame : history_)
        std::fill(std::begin(frame), std::end(frame), 0.0);
    position_ = 0;
    zeroSendRun_ = sameSendRun_ = silentRun_ = monoRun_ = kRunCap; // an all-zero window
}

void VoiceDecimators::Output(float* out) const
{
    if (taps_ == 1) {
        for (int c = 0; c < kChannels; ++c)
            out[c] = static_cast<float>(history_[0][c]);
        return;
    }
    const int channels = ChannelsToSum();
    if (channels > 0) {
        const double* window = history_[position_]; // oldest sample first
        sums_(&window, 1, channels, coefficients_, firstTap_, lastTap_, &out);
    }
    Finish(channels, out);
}

void VoiceDecimators::OutputGroup(const VoiceDecimators* const* decimators, int count, float (*out)[kChannels])
{
    const VoiceDecimators& first = *decimators[0];
    if (first.taps_ == 1) {
        for (int v = 0; v < count; ++v)
            decimators[v]->Output(out[v]);
        return;
    }
    // Windows that sum the same channels share one call: 2, 4 and 6 channels.
    const double* windows[3][4];
    float* sums[3][4];
    int counts[3] = {};
    int channels[4];
    for (int v = 0; v < count; ++v) {
        const VoiceDecimators& d = *decimators[v];
        channels[v] = d.ChannelsToSum();
        if (channels[v] == 0)
            continue;
        const int kind = channels[v] / 2 - 1;
        windows[kind][counts[kind]] = d.history_[d.position_];
        sums[kind][counts[kind]++] = out[v];
    }
    for (int kind = 0; kind < 3; ++kind) {
        if (counts[kind] > 0)
            first.sums_(windows[kind], counts[kind], 2 * (kind + 1), first.coefficients_, first.firstTap_,
                       first.lastTap_, sums[kind]);
    }
    for (int v = 0; v < count; ++v)
        Finish(channels[v], out[v]);
}

// A voice's channels sit in the line as three lane pairs (dry, delay, reverb), each two doubles
// side by side, copied as pairs.
void VoiceDecimators::LoadLine(LaneLine& line, int m, bool mono)
{
    Reclaim();
    for (std::uint32_t r = 0; r + 1 < taps_; ++r) {
        const double* frame = history_[position_ + 1 + r];
        double* row = line.Row(r);
        if (mono) {
            row[LaneLine::MonoColumn(0, m)] = frame[0];
            row[LaneLine::MonoColumn(2, m)] = frame[2];
            std::memcpy(row + LaneLine::MonoColumn(4, m), frame + 4, 2 * sizeof(double));
            continue;
        }
        for (int pair = 0; pair < kChannels / 2; ++pair)
            std::memcpy(row + LaneLine::Column(2 * pair, m), frame + 2 * pair, 2 * sizeof(double));
    }
}

void VoiceDecimators::ClearLine(LaneLine& line, int m, std::uint32_t taps)
{
    for (std::uint32_t r = 0; r + 1 < taps; ++r)
        for (int c = 0; c < kChannels; ++c)
            line.Row(r)[LaneLine::Column(c, m)] = 0.0;
}

namespace {

// The lanes of voice m's six channels in a line whose rows hold `channels` of them: the reverb
// lanes of a 4-channel line are the delay lanes (their values); a 2-channel line has no send lanes.
void LineColumns(int m, int channels, bool mono, int* column)
{
    // Line::Column or Line::MonoColumn of each channel, worked out per pair: a mono line's
    // right lanes of the dry and delay pairs are their left ones.
    constexpr int kBlock = VoiceDecimators::LaneLine::kVoiceLanes;
    const int a = 2 * m;
    const int right = mono ? 0 : 1;
    const int delay = mono ? a + 1 : kBlock + a;
    const bool shared = channels == 4;
    const int reverb = shared ? delay : mono ? kBlock + a : 2 * kBlock + a;
    column[0] = a;
    column[1] = a + right;
    column[2] = delay;
    column[3] = delay + right;
    column[4] = reverb;
    column[5] = reverb + (shared ? right : 1);
}

bool SameDoubleBits(double x, double y)
{
    return std::memcmp(&x, &y, sizeof(double)) == 0;
}

} // namespace

void VoiceDecimators::CountLine(const LaneLine& line, int m, std::uint32_t frames, int channels, bool sendsSame,
                                bool sendsZero, bool mono, bool countMono)
{
    if (frames == 0)
        return;
    int column[kChannels];
    LineColumns(m, channels, mono, column);
    const bool noSends = channels == 2;
    // The shortcuts' runs as Push counts them (the same comparisons on the widened samples).
    const auto runAfter = [&](std::uint32_t run, bool all, auto holds) {
        if (!all) {
            for (std::uint32_t back = 0; back < frames; ++back)
                if (!holds(line.Row(taps_ - 1 + frames - 1 - back)))
                    return std::min(back, kRunCap);
        }
        return std::min(run + frames, kRunCap);
    };
    const auto zero = [&](const double* row) {
        return noSends ||
               (row[column[2]] == 0.0 && row[column[3]] == 0.0 && row[column[4]] == 0.0 && row[column[5]] == 0.0);
    };
    zeroSendRun_ = runAfter(zeroSendRun_, sendsZero || noSends, zero);
    sameSendRun_ = runAfter(sameSendRun_, sendsSame || sendsZero || channels < kChannels, [&](const double* row) {
        return row[column[2]] == row[column[4]] && row[column[3]] == row[column[5]];
    });
    // A silent frame has zero sends: no silent frames end the run when the last has sends.
    silentRun_ = !noSends && !sendsZero && zeroSendRun_ == 0 ? 0 : runAfter(silentRun_, false, [&](const double* row) {
        return row[column[0]] == 0.0 && row[column[1]] == 0.0 && zero(row);
    });
    if (!countMono) {
        monoRun_ = 0;
        return;
    }
    monoRun_ = runAfter(monoRun_, mono, [&](const double* row) {
        return SameDoubleBits(row[column[0]], row[column[1]]) &&
               (noSends || (SameDoubleBits(row[column[2]], row[column[3]]) &&
                            SameDoubleBits(row[column[4]], row[column[5]])));
    });
}

void VoiceDecimators::StoreHistory(const LaneLine& line, int m, std::uint32_t frames, int channels, bool mono)
{
    lent_ = {};
    if (frames == 0)
        return;
    int column[kChannels];
    LineColumns(m, channels, mono, column);
    // The window after the last push (rows frames - 1 .. frames + taps - 2, oldest first) from
    // position 0. Its second copy is not needed: each push writes the second copy of the row it
    // writes before any window reaches it.
    position_ = 0;
    const int held = channels == 4 ? kChannels : channels; // a 4-channel line's reverb lanes are its delay lanes
    for (std::uint32_t k = 0; k < taps_; ++k) {
        const double* row = line.Row(frames - 1 + k);
        for (int c = 0; c < kChannels; ++c)
            history_[k][c] = c < held ? row[column[c]] : 0.0;
    }
}

void VoiceDecimators::SumLine(const LaneLine& line, std::uint32_t outputs, int channels,
                              float (*out)[LaneLine::kWidth], int voices) const
{
    const int width = channels / 2 * LaneLine::kVoiceLanes;
    if (taps_ == 1) {
        for (std::uint32_t i = 0; i < outputs; ++i)
            for (int lane = 0; lane < width; ++lane)
                out[i][lane] = static_cast<float>(line.Row(i)[lane]);
        return;
    }
    lineSums_(line.Row(0), LaneLine::kWidth, width, 2 * voices, outputs, factor_, coefficients_, firstTap_, lastTap_,
              &out[0][0], LaneLine::kWidth);
}

} // namespace kestrune::dsp
