#include "engine/dsp/CpuFeatures.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceLanes.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

namespace {

// RenderHybridMix's slots and weights, in its order.
constexpr int kMixSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

} // namespace

// RenderSample from the hybrid mix on, for the members that rendered: the mix, the sends and the
// wet magnitudes of the run on all lanes at once (HybridMixLanes), each slot's meter the larger
// wet magnitude of the voice's pair; then each output sample's frames go into the members'
// decimators, which run their window sums together, and the output stage finishes them.
KESTRUNE_FLAT_AVX2 void VoiceLanes::HybridBack(Voice* voices, const int* members, int memberCount,
                                               const std::uint8_t* slots, const std::uint32_t* done,
                                               std::uint32_t first)
{
    constexpr int kLanes = VoiceLaneGroup::kLanes;
    const std::uint32_t oversampling = voices[members[0]].oversampling_;
    // Per source in mix order and lane: whether the lane's voice runs the source, its weight and
    // sends; per lane the voice's norm, level and gain. Lanes of no voice add nothing.
    HybridMixLanes& x = hybridMix_;
    std::uint32_t outputs = 0;
    for (int c = 0; c < 4; ++c)
        x.source[c] = nullptr;
    for (int lane = 0; lane < kLanes; ++lane) {
        for (int c = 0; c < 4; ++c)
            x.on[c][lane] = x.delayOn[c][lane] = x.reverbOn[c][lane] = 0;
        x.norm[lane] = 1.0f;
    }
    for (int m = 0; m < memberCount; ++m) {
        outputs = std::max(outputs, done[m]);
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
        const Scalars& scalars = scalars_[m];
        for (std::uint32_t j = 0; j < done[m] * oversampling; ++j) {
            x.gain[j][2 * m] = x.gain[j][2 * m + 1] = scalars.gain[j];
            x.level[j][2 * m] = x.level[j][2 * m + 1] = scalars.level[j];
        }
    }
    const std::uint32_t samples = outputs * oversampling;
    for (int m = memberCount; m < 4; ++m)
        for (std::uint32_t j = 0; j < samples; ++j)
            x.gain[j][2 * m] = x.gain[j][2 * m + 1] = x.level[j][2 * m] = x.level[j][2 * m + 1] = 0.0f;
    x.oversampling = oversampling;
    runHybridMix_(x, samples);

    // Per member and source, the meter of the output sample in hand.
    float peaks[4][4] = {};
    for (std::uint32_t i = 0; i < outputs; ++i) {
        const VoiceDecimators* decimators[4];
        int group[4];
        int count = 0;
        for (int m = 0; m < memberCount; ++m) {
            if (i >= done[m])
                continue;
            Voice& v = voices[members[m]];
            const int a = 2 * m;
            for (int c = 0; c < 4; ++c)
                if (x.on[c][a] != 0)
                    peaks[m][c] = x.meter[c][i][m];
            for (std::uint32_t sub = 0, j = i * oversampling; sub < oversampling; ++sub, ++j)
                v.decimators_.PushPairs(&x.dry[j][a], &x.delay[j][a], &x.reverb[j][a]);
            decimators[count] = &v.decimators_;
            group[count++] = m;
        }
        float decimated[4][VoiceDecimators::kChannels];
        VoiceDecimators::OutputGroup(decimators, count, decimated);
        for (int c = 0; c < count; ++c) {
            const int m = group[c];
            Voice& v = voices[members[m]];
            std::copy(decimated[c] + 2, decimated[c] + VoiceDecimators::kChannels, v.sends_);
            const StereoSample o = v.FinishOutput({decimated[c][0], decimated[c][1]});
            Output& out = outputs_[members[m]];
            const std::uint32_t at = first + i;
            out.left[at] = o.left;
            out.right[at] = o.right;
            for (int k = 0; k < kVoiceSendCount; ++k)
                out.sends[k][at] = v.sends_[k];
            for (int k = 0; k < 4; ++k)
                if (x.on[k][2 * m] != 0)
                    out.slotPeak[kMixSlots[k]] = std::max(out.slotPeak[kMixSlots[k]], peaks[m][k]);
        }
    }
    // The voices' meters: those of their last output sample.
    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        v.ClearMeters();
        for (int k = 0; k < 4; ++k)
            if (x.on[k][2 * m] != 0)
                v.meters_[kMixSlots[k]] = peaks[m][k];
    }
}

} // namespace kestrune::dsp
