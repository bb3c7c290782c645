#include "engine/dsp/TwoBuilds.h"
#include "engine/dsp/HeldRun.h"
#include "engine/voice/LanePairRows.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>
#endif

namespace kestrune::dsp {

namespace {

// RenderHybridMix's slots and weights, in its order.
constexpr int kMixSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

using Line = VoiceDecimators::LaneLine;

// peaks[m] = std::max(peaks[m], meter[i][m]) for i below ends[m], in order.
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 void SlotPeaks(Avx2Build, const float (*meter)[4], std::uint32_t outputs,
                                    const std::uint32_t* ends, float* peaks)
{
    const __m128i until = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
    __m128 most = _mm_loadu_ps(peaks);
    for (std::uint32_t i = 0; i < outputs; ++i) {
        const __m128 live = _mm_castsi128_ps(_mm_cmpgt_epi32(until, _mm_set1_epi32(static_cast<int>(i))));
        most = _mm_blendv_ps(most, _mm_max_ps(_mm_loadu_ps(meter[i]), most), live);
    }
    _mm_storeu_ps(peaks, most);
}
#endif

void SlotPeaks(PlainBuild, const float (*meter)[4], std::uint32_t, const std::uint32_t* ends, float* peaks)
{
    for (int m = 0; m < 4; ++m)
        for (std::uint32_t i = 0; i < ends[m]; ++i)
            peaks[m] = std::max(peaks[m], meter[i][m]);
}

// SendRuns for member m over rows history + from .. history + end - 1, after the rows before.
void MemberSends(const Line& line, std::uint32_t history, int m, std::uint32_t from, std::uint32_t end, bool& same,
                 bool& zero)
{
    const int d = Line::Column(2, m);
    const int r = Line::Column(4, m);
    for (std::uint32_t j = from; j < end && (same || zero); ++j) {
        const double* row = line.Row(history + j);
        same = same && row[d] == row[r] && row[d + 1] == row[r + 1];
        zero = zero && row[d] == 0.0 && row[d + 1] == 0.0 && row[r] == 0.0 && row[r + 1] == 0.0;
    }
}

// Per member m (lanes 2m, 2m + 1) of a line's rows history .. history + ends[m] - 1: whether the
// reverb sends equal the delay sends (same) and all four sends are zero (zero), as the float
// comparisons of the decimators' pushes make them on the widened samples.
#if KESTRUNE_AVX2_TARGET
KESTRUNE_TARGET_AVX2 void SendRuns(Avx2Build, const Line& line, std::uint32_t history, const std::uint32_t* ends,
                                   int members, bool* same, bool* zero)
{
    std::uint32_t common = VoiceLaneGroup::kMaxRun * 4;
    for (int m = 0; m < members; ++m)
        if (ends[m] > 0)
            common = std::min(common, ends[m]);
    if (common == VoiceLaneGroup::kMaxRun * 4)
        common = 0;
    const __m256d none = _mm256_setzero_pd();
    __m256d same0 = _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), same1 = same0;
    __m256d zero0 = same0, zero1 = same0;
    for (std::uint32_t j = 0; j < common; ++j) {
        const double* row = line.Row(history + j);
        const __m256d d0 = _mm256_load_pd(row + Line::Column(2, 0));
        const __m256d d1 = _mm256_load_pd(row + Line::Column(2, 2));
        const __m256d r0 = _mm256_load_pd(row + Line::Column(4, 0));
        const __m256d r1 = _mm256_load_pd(row + Line::Column(4, 2));
        same0 = _mm256_and_pd(same0, _mm256_cmp_pd(d0, r0, _CMP_EQ_OQ));
        same1 = _mm256_and_pd(same1, _mm256_cmp_pd(d1, r1, _CMP_EQ_OQ));
        zero0 = _mm256_and_pd(zero0, _mm256_and_pd(_mm256_cmp_pd(d0, none, _CMP_EQ_OQ), _mm256_cmp_pd(r0, none, _CMP_EQ_OQ)));
        zero1 = _mm256_and_pd(zero1, _mm256_and_pd(_mm256_cmp_pd(d1, none, _CMP_EQ_OQ), _mm256_cmp_pd(r1, none, _CMP_EQ_OQ)));
    }
    const int sameBits = _mm256_movemask_pd(same0) | _mm256_movemask_pd(same1) << 4;
    const int zeroBits = _mm256_movemask_pd(zero0) | _mm256_movemask_pd(zero1) << 4;
    for (int m = 0; m < members; ++m) {
        bool s = ((sameBits >> (2 * m)) & 3) == 3;
        bool z = ((zeroBits >> (2 * m)) & 3) == 3;
        MemberSends(line, history, m, common, ends[m], s, z);
        same[m] = s;
        zero[m] = z;
    }
}
#endif

void SendRuns(PlainBuild, const Line& line, std::uint32_t history, const std::uint32_t* ends, int members, bool* same,
              bool* zero)
{
    for (int m = 0; m < members; ++m) {
        bool s = true;
        bool z = true;
        MemberSends(line, history, m, 0, ends[m], s, z);
        same[m] = s;
        zero[m] = z;
    }
}

} // namespace

// FinishOutput sample by sample over the `count` decimated outputs of a run for the voice in
// lanes a and a + 1, its sends in sendLanes, into its outputs from `first` on.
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
void VoiceLanes::HybridBack(Voice* voices, const int* members, int memberCount, const std::uint8_t* slots,
                            const std::uint32_t* done, std::uint32_t first)
{
    InBuildFor(avx2_, [&](auto build) { HybridBackOn(build, voices, members, memberCount, slots, done, first); });
}

template <class Build>
void VoiceLanes::HybridBackOn(Build build, Voice* voices, const int* members, int memberCount,
                              const std::uint8_t* slots, const std::uint32_t* done, std::uint32_t first)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    static_assert(Line::kVoiceLanes == kLanes && Line::kWidth == HybridMixLanes::kRowWidth &&
                  Line::Column(2, 0) == kLanes && Line::Column(4, 0) == 2 * kLanes &&
                  Line::kMaxFrames >= VoiceLaneGroup::kMaxRun);
    const VoiceDecimators& design = voices[members[0]].decimators_;
    const std::uint32_t oversampling = voices[members[0]].oversampling_;
    const std::uint32_t history = design.TapCount() - 1;
    // Per source in mix order and lane: whether the lane's voice runs the source, its weight and
    // sends; per lane the voice's norm, level and gain. Lanes of no voice, and of a member past
    // its end, take zero gains: their frames are never read.
    HybridMixLanes& x = set_->hybridMix;
    // The followers of the sources a layered mix's typed routes take: the classic strip's output,
    // the other strips' (silence where the voice mutes the source).
    if (x.layered)
        for (int m = 0; m < memberCount; ++m) {
            LaneRows rows[kAudioSourceCount] = {};
            rows[0] = GroupOf(kSlotSubtractive).strip;
            for (int c = 1; c < 4; ++c)
                if ((slots[m] & (1u << kMixSlots[c])) != 0)
                    rows[c] = GroupOf(kMixSlots[c]).signal;
            if (done[m] > 0)
                FollowRoutedSources(voices[members[m]], rows, m, done[m] * oversampling);
        }
    std::uint32_t outputs = 0;
    for (int m = 0; m < memberCount; ++m)
        outputs = std::max(outputs, done[m]);
    const std::uint32_t samples = outputs * oversampling;
    const auto pair = [](auto* row, int m, auto value) { row[2 * m] = row[2 * m + 1] = value; };
    unsigned used = 0; // the slots any member runs
    for (int m = 0; m < 4; ++m) {
        if (m >= memberCount) {
            for (int c = 0; c < 4; ++c) {
                pair(x.on[c], m, 0);
                pair(x.delayOn[c], m, 0);
                pair(x.reverbOn[c], m, 0);
            }
            pair(x.norm, m, 1.0f);
            continue;
        }
        used |= slots[m];
        const Patch& patch = voices[members[m]].patch_;
        const HybridWeights& h = patch.hybrid;
        const float w[4] = {std::max(0.0f, h.subtractive), std::max(0.0f, h.fm), std::max(0.0f, h.additive),
                            std::max(0.0f, h.wavetable)};
        pair(x.norm, m, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]));
        for (int c = 0; c < 4; ++c) {
            const int slot = kMixSlots[c];
            if ((slots[m] & (1u << slot)) == 0) {
                pair(x.on[c], m, 0);
                pair(x.delayOn[c], m, 0);
                pair(x.reverbOn[c], m, 0);
                continue;
            }
            const SourceLayer& layer = patch.mix.engine[slot];
            pair(x.on[c], m, -1);
            // A layered mix's wavetable that renders for its routes alone adds nothing to the
            // mix: its zero-weighted sample changes no sum the mix's final zero leaves.
            const bool unmixed = x.layered && slot == kSlotWavetable && !(w[c] > 0.0001f);
            pair(x.weight[c], m, unmixed ? 0.0f : w[c]);
            pair(x.delayOn[c], m, layer.delay_send_enabled ? -1 : 0);
            pair(x.reverbOn[c], m, layer.reverb_send_enabled ? -1 : 0);
            pair(x.delaySend[c], m, std::clamp(layer.delay_send, 0.0f, 1.0f));
            pair(x.reverbSend[c], m, std::clamp(layer.reverb_send, 0.0f, 1.0f));
        }
    }
    for (int c = 0; c < 4; ++c)
        x.source[c] = (used & (1u << kMixSlots[c])) != 0 ? &GroupOf(kMixSlots[c]) : nullptr;
    // The gain and level rows. A lane pair whose gain and level hold over the run (zero for a lane
    // of no voice) keeps rows that already hold them from an earlier run.
    for (int m = 0; m < 4; ++m) {
        const std::uint32_t end = m < memberCount ? done[m] * oversampling : 0;
        const Scalars& scalars = set_->scalars[m];
        HeldMixRows& held = set_->heldMixRows[m];
        const bool holds = end == 0 || (end == samples && BothHoldBits(scalars.gain, scalars.level, end));
        if (holds) {
            const float gain = end == 0 ? 0.0f : scalars.gain[0];
            const float level = end == 0 ? 0.0f : scalars.level[0];
            const std::uint32_t gainBits = std::bit_cast<std::uint32_t>(gain);
            const std::uint32_t levelBits = std::bit_cast<std::uint32_t>(level);
            if (held.rows >= samples && held.gainBits == gainBits && held.levelBits == levelBits)
                continue;
            lane_pairs::Fill(x.gain, 2 * m, gain, samples);
            lane_pairs::Fill(x.level, 2 * m, level, samples);
            held = {gainBits, levelBits, samples};
            continue;
        }
        held.rows = 0;
        lane_pairs::StoreBoth(x.gain, 2 * m, scalars.gain, end);
        lane_pairs::StoreBoth(x.level, 2 * m, scalars.level, end);
        lane_pairs::Fill(x.gain + end, 2 * m, 0.0f, samples - end);
        lane_pairs::Fill(x.level + end, 2 * m, 0.0f, samples - end);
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
    std::uint32_t ends[4] = {};
    for (int m = 0; m < memberCount; ++m)
        ends[m] = done[m] * oversampling;
    SendRuns(build, line, history, ends, memberCount, runSame, runZero);
    bool sameSends = true;
    bool zeroSends = true;
    for (int m = 0; m < memberCount; ++m) {
        const VoiceDecimators& decimators = voices[members[m]].decimators_;
        sameSends = sameSends && runSame[m] && decimators.HistorySendsSame();
        zeroSends = zeroSends && runZero[m] && decimators.HistorySendsZero();
    }
    const int channels = zeroSends ? 2 : sameSends ? 4 : VoiceDecimators::kChannels;
    LendLine(voices, members, memberCount, done, VoiceDecimators::kChannels, false, runSame, runZero);
    alignas(32) float decimated[Line::kMaxFrames][Line::kWidth];
    design.SumLine(line, outputs, channels, decimated, memberCount);
    if (channels == 2) { // the sends the shortcut gives
        for (std::uint32_t i = 0; i < outputs; ++i)
            std::fill(decimated[i] + kLanes, decimated[i] + Line::kWidth, 0.0f);
    }

    FinishGroup(voices, members, memberCount, done, first, decimated, outputs, channels < VoiceDecimators::kChannels,
                false);
    // Each source's meter: the loudest of its output samples' meters, in their order, for the
    // stretch; that of the last output sample for the voice.
    Output* out[4] = {};
    float* meters[4] = {};
    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        v.ClearMeters();
        out[m] = &outputs_[members[m]];
        meters[m] = v.meters_;
    }
    for (int c = 0; c < 4; ++c) {
        if (x.source[c] == nullptr)
            continue;
        const int slot = kMixSlots[c];
        std::uint32_t metered[4] = {};
        float peaks[4] = {};
        for (int m = 0; m < memberCount; ++m) {
            if (out[m] != nullptr && x.on[c][2 * m] != 0) {
                metered[m] = done[m];
                peaks[m] = out[m]->slotPeak[slot];
            }
        }
        SlotPeaks(build, x.meter[c], outputs, metered, peaks);
        for (int m = 0; m < memberCount; ++m) {
            if (metered[m] == 0)
                continue;
            out[m]->slotPeak[slot] = peaks[m];
            meters[m][slot] = x.meter[c][done[m] - 1][m];
        }
    }
}

} // namespace kestrune::dsp
