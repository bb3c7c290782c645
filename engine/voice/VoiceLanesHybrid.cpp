#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrune::dsp {

namespace {

// RenderHybridMix's slots and weights, in its order.
constexpr int kMixSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

} // namespace

// FinishOutput over the `count` decimated outputs of a run for the voice in lanes a and a + 1,
// its sends in sendLanes, into its outputs from `first` on.
void VoiceLanes::FinishRun(Voice& v, Output& out, const float (*decimated)[VoiceDecimators::LaneLine::kWidth], int a,
                           const int* sendLanes, std::uint32_t count, std::uint32_t first)
{
    if (v.fadeRemaining_ == 0) {
        // A voice that is not fading: the outputs pass as they are and the level follower takes
        // each output's peak, in FinishOutput's order.
        float follower = v.levelFollower_;
        const float decay = v.levelFollowerDecay_;
        for (std::uint32_t i = 0; i < count; ++i) {
            const float* o = decimated[i];
            const std::uint32_t at = first + i;
            float loudest = std::max(std::fabs(o[a]), std::fabs(o[a + 1]));
            for (int k = 0; k < kVoiceSendCount; ++k) {
                loudest = std::max(loudest, std::fabs(o[sendLanes[k]]));
                out.sends[k][at] = o[sendLanes[k]];
            }
            follower = std::max(loudest, follower * decay);
            out.left[at] = o[a];
            out.right[at] = o[a + 1];
        }
        const float* last = decimated[count - 1];
        v.levelFollower_ = follower;
        v.lastOutput_[0] = last[a];
        v.lastOutput_[1] = last[a + 1];
        for (int k = 0; k < kVoiceSendCount; ++k)
            v.sends_[k] = last[sendLanes[k]];
        return;
    }
    FinishEach(v, out, decimated, a, sendLanes, count, first);
}

void VoiceLanes::FinishEach(Voice& v, Output& out, const float (*decimated)[VoiceDecimators::LaneLine::kWidth], int a,
                            const int* sendLanes, std::uint32_t count, std::uint32_t first)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const float* o = decimated[i];
        for (int k = 0; k < kVoiceSendCount; ++k)
            v.sends_[k] = o[sendLanes[k]];
        const StereoSample s = v.FinishOutput({o[a], o[a + 1]});
        const std::uint32_t at = first + i;
        out.left[at] = s.left;
        out.right[at] = s.right;
        for (int k = 0; k < kVoiceSendCount; ++k)
            out.sends[k][at] = v.sends_[k];
    }
}

// RenderSample from the hybrid mix on, for the members that rendered: the mix, the sends and the
// wet magnitudes of the run on all lanes at once (HybridMixLanes), straight into a line of the
// members' decimator lanes, which decimates the whole run across the voices as Back does; each
// slot's meter is the larger wet magnitude of the voice's pair, and each voice finishes its own
// outputs.
KESTRUNE_FLAT_AVX2 void VoiceLanes::HybridBack(Voice* voices, const int* members, int memberCount,
                                               const std::uint8_t* slots, const std::uint32_t* done,
                                               std::uint32_t first)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    using Line = VoiceDecimators::LaneLine;
    static_assert(Line::kVoiceLanes == kLanes && Line::kWidth == HybridMixLanes::kRowWidth &&
                  Line::Column(2, 0) == kLanes && Line::Column(4, 0) == 2 * kLanes &&
                  Line::kMaxFrames >= VoiceLaneGroup::kMaxRun);
    const VoiceDecimators& design = voices[members[0]].decimators_;
    const std::uint32_t oversampling = voices[members[0]].oversampling_;
    const std::uint32_t history = design.TapCount() - 1;
    // Per source in mix order and lane: whether the lane's voice runs the source, its weight and
    // sends; per lane the voice's norm, level and gain. Lanes of no voice, and of a member past
    // its end, take zero gains: their frames are never read.
    HybridMixLanes& x = hybridMix_;
    std::uint32_t outputs = 0;
    for (int c = 0; c < 4; ++c)
        x.source[c] = nullptr;
    for (int lane = 0; lane < kLanes; ++lane) {
        for (int c = 0; c < 4; ++c)
            x.on[c][lane] = x.delayOn[c][lane] = x.reverbOn[c][lane] = 0;
        x.norm[lane] = 1.0f;
    }
    for (int m = 0; m < memberCount; ++m)
        outputs = std::max(outputs, done[m]);
    const std::uint32_t samples = outputs * oversampling;
    for (int m = 0; m < memberCount; ++m) {
        const Patch& patch = voices[members[m]].patch_;
        const HybridWeights& h = patch.hybrid;
        const float w[4] = {std::max(0.0f, h.subtractive), std::max(0.0f, h.fm), std::max(0.0f, h.additive),
                            std::max(0.0f, h.wavetable)};
        x.norm[2 * m] = x.norm[2 * m + 1] = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
        for (int c = 0; c < 4; ++c) {
            const int slot = kMixSlots[c];
            if ((slots[m] & (1u << slot)) == 0)
                continue;
            x.source[c] = &GroupOf(slot);
            const SourceLayer& layer = patch.mix.engine[slot];
            for (int lane = 2 * m; lane < 2 * m + 2; ++lane) {
                x.on[c][lane] = -1;
                x.weight[c][lane] = w[c];
                x.delayOn[c][lane] = layer.delay_send_enabled ? -1 : 0;
                x.reverbOn[c][lane] = layer.reverb_send_enabled ? -1 : 0;
                x.delaySend[c][lane] = std::clamp(layer.delay_send, 0.0f, 1.0f);
                x.reverbSend[c][lane] = std::clamp(layer.reverb_send, 0.0f, 1.0f);
            }
        }
    }
    for (int m = 0; m < 4; ++m) {
        const std::uint32_t end = m < memberCount ? done[m] * oversampling : 0;
        const Scalars& scalars = scalars_[m];
        for (std::uint32_t j = 0; j < end; ++j) {
            x.gain[j][2 * m] = x.gain[j][2 * m + 1] = scalars.gain[j];
            x.level[j][2 * m] = x.level[j][2 * m + 1] = scalars.level[j];
        }
        for (std::uint32_t j = end; j < samples; ++j)
            x.gain[j][2 * m] = x.gain[j][2 * m + 1] = x.level[j][2 * m] = x.level[j][2 * m + 1] = 0.0f;
    }
    // The mix makes every channel of the line's rows.
    StartLine(voices, members, memberCount, done, first, VoiceDecimators::kChannels, false);
    Line& line = line_->line;
    x.oversampling = oversampling;
    x.frames = line.Row(history);
    runHybridMix_(x, samples);

    // Per member: whether every frame of the run has reverb sends equal to its delay sends, and
    // sends all zero (the comparisons the decimators' pushes make). The shortcuts of the sums
    // hold when they held for every member over the run and its history.
    bool runSame[4] = {}, runZero[4] = {};
    bool sameSends = true;
    bool zeroSends = true;
    for (int m = 0; m < memberCount; ++m) {
        const int d = Line::Column(2, m);
        const int r = Line::Column(4, m);
        bool same = true;
        bool zero = true;
        for (std::uint32_t j = 0; j < done[m] * oversampling && (same || zero); ++j) {
            const double* row = line.Row(history + j);
            same = same && row[d] == row[r] && row[d + 1] == row[r + 1];
            zero = zero && row[d] == 0.0 && row[d + 1] == 0.0 && row[r] == 0.0 && row[r + 1] == 0.0;
        }
        runSame[m] = same;
        runZero[m] = zero;
        const VoiceDecimators& decimators = voices[members[m]].decimators_;
        sameSends = sameSends && same && decimators.HistorySendsSame();
        zeroSends = zeroSends && zero && decimators.HistorySendsZero();
    }
    const int channels = zeroSends ? 2 : sameSends ? 4 : VoiceDecimators::kChannels;
    LendLine(voices, members, memberCount, done, VoiceDecimators::kChannels, false, runSame, runZero);
    alignas(32) float decimated[Line::kMaxFrames][Line::kWidth];
    design.SumLine(line, outputs, channels, decimated, memberCount);
    if (channels == 2) { // the sends the shortcut gives
        for (std::uint32_t i = 0; i < outputs; ++i)
            std::fill(decimated[i] + kLanes, decimated[i] + Line::kWidth, 0.0f);
    }

    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        Output& out = outputs_[members[m]];
        const int a = 2 * m;
        const int delayLane = kLanes + a;
        const int reverbLane = channels == VoiceDecimators::kChannels ? 2 * kLanes + a : delayLane;
        const int lanes[kVoiceSendCount] = {delayLane, delayLane + 1, reverbLane, reverbLane + 1};
        FinishRun(v, out, decimated, a, lanes, done[m], first);
        // Each source's meter: the loudest of its output samples' meters, in their order, for the
        // stretch; that of the last output sample for the voice.
        v.ClearMeters();
        for (int c = 0; c < 4; ++c) {
            if (x.on[c][a] == 0)
                continue;
            float& peak = out.slotPeak[kMixSlots[c]];
            for (std::uint32_t i = 0; i < done[m]; ++i)
                peak = std::max(peak, x.meter[c][i][m]);
            v.meters_[kMixSlots[c]] = x.meter[c][done[m] - 1][m];
        }
    }
}

} // namespace kestrune::dsp
