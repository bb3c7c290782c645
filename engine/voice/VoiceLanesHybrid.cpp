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

// RenderSample from the hybrid mix on, for the members that rendered. Per lane and sample, as
// RenderHybridMix and RenderSourceLayer do it: each running slot's output (its strip's held level
// or wet signal) weighted into the sum from 0 in slot order, then divided by the norm; each slot's
// wet signal times its send into the voice's send sums (cleared before every sample), in slot
// order; each slot's meter the larger wet magnitude. Then each output sample's frames go into the
// members' decimators, which run their window sums together, and the output stage finishes them.
KESTRUNE_FLAT_AVX2 void VoiceLanes::HybridBack(Voice* voices, const int* members, int memberCount,
                                               const std::uint8_t* slots, const std::uint32_t* done,
                                               std::uint32_t first)
{
    const std::uint32_t oversampling = voices[members[0]].oversampling_;
    // Per member its running slots in mix order: their groups, weights and sends.
    struct Mixing {
        const VoiceLaneGroup* group[4];
        int slot[4];
        float weight[4], delaySend[4], reverbSend[4];
        bool delayOn[4], reverbOn[4];
        int count = 0;
        float norm = 1.0f;
        float peak[4] = {}; // each running slot's meter of the output sample in hand
    };
    Mixing mixing[4];
    std::uint32_t outputs = 0;
    for (int m = 0; m < memberCount; ++m) {
        outputs = std::max(outputs, done[m]);
        const Patch& patch = voices[members[m]].patch_;
        const HybridWeights& h = patch.hybrid;
        const float w[4] = {std::max(0.0f, h.subtractive), std::max(0.0f, h.fm), std::max(0.0f, h.additive),
                            std::max(0.0f, h.wavetable)};
        Mixing& x = mixing[m];
        x.norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
        for (int k = 0; k < 4; ++k) {
            const int slot = kMixSlots[k];
            if ((slots[m] & (1u << slot)) == 0)
                continue;
            const SourceLayer& layer = patch.mix.engine[slot];
            const int c = x.count++;
            x.group[c] = &GroupOf(slot);
            x.slot[c] = slot;
            x.weight[c] = w[k];
            x.delayOn[c] = layer.delay_send_enabled;
            x.reverbOn[c] = layer.reverb_send_enabled;
            x.delaySend[c] = std::clamp(layer.delay_send, 0.0f, 1.0f);
            x.reverbSend[c] = std::clamp(layer.reverb_send, 0.0f, 1.0f);
        }
    }

    for (std::uint32_t i = 0; i < outputs; ++i) {
        const VoiceDecimators* decimators[4];
        int group[4];
        int count = 0;
        for (int m = 0; m < memberCount; ++m) {
            if (i >= done[m])
                continue;
            Voice& v = voices[members[m]];
            Mixing& x = mixing[m];
            const Scalars& scalars = scalars_[m];
            const int a = 2 * m;
            std::fill(std::begin(x.peak), std::end(x.peak), 0.0f);
            for (std::uint32_t sub = 0, j = i * oversampling; sub < oversampling; ++sub, ++j) {
                const float k = scalars.gain[j];
                const float level = scalars.level[j];
                float dry[2], delay[2], reverb[2];
                for (int side = 0; side < 2; ++side) {
                    float mixed = 0.0f;
                    float delaySum = 0.0f;
                    float reverbSum = 0.0f;
                    for (int c = 0; c < x.count; ++c) {
                        mixed += x.weight[c] * x.group[c]->signal[j][a + side];
                        const float wet = x.group[c]->wet[j][a + side];
                        if (x.delayOn[c])
                            delaySum += wet * x.delaySend[c];
                        if (x.reverbOn[c])
                            reverbSum += wet * x.reverbSend[c];
                    }
                    dry[side] = mixed / x.norm * level * k;
                    delay[side] = delaySum * k;
                    reverb[side] = reverbSum * k;
                }
                for (int c = 0; c < x.count; ++c) {
                    const float* wet = &x.group[c]->wet[j][a];
                    x.peak[c] = std::max(x.peak[c], std::max(std::fabs(wet[0]), std::fabs(wet[1])));
                }
                v.decimators_.PushPairs(dry, delay, reverb);
            }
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
            const Mixing& x = mixing[m];
            for (int r = 0; r < x.count; ++r)
                out.slotPeak[x.slot[r]] = std::max(out.slotPeak[x.slot[r]], x.peak[r]);
        }
    }
    // The voices' meters: those of their last output sample.
    for (int m = 0; m < memberCount; ++m) {
        if (done[m] == 0)
            continue;
        Voice& v = voices[members[m]];
        v.ClearMeters();
        for (int r = 0; r < mixing[m].count; ++r)
            v.meters_[mixing[m].slot[r]] = mixing[m].peak[r];
    }
}

} // namespace kestrune::dsp
